#include "runtime/error_line.h"

#include <optional>

#include "platform/os.h"
#include "runtime/standard_output.h"

namespace quorvel {

void ErrorLine::WriteTo(Os& os, StandardOutput& out) {
  // Where both streams are one file, the report's lines come first and
  // whole: a line that standard output left open is ended here, on
  // standard error, rather than continued by this one.
  const bool own_line = out.WriteOutBeforeErrorLine();
  const std::optional<Handle> error = os.StdHandle(StdStream::kError);
  // A console shows the ANSI text as typed; anything else gets the OEM
  // bytes, which a console in its OEM code page shows.
  if (error && os.IsConsole(*error)) {
    static_assert(kCapacity <= Os::kConsoleTextLimit,
                  "a whole error line must fit Os::WriteToConsole");
    Append(kLineEnd);
    if (own_line) os.WriteToConsole(*error, kLineEnd);
    os.WriteToConsole(*error, view());
    return;
  }
  os.ToOem(data());
  Resync();
  Append(kLineEnd);
  if (!error) return;
  if (own_line) WriteAll(os, *error, kLineEnd);
  WriteAll(os, *error, view());
}

}  // namespace quorvel
