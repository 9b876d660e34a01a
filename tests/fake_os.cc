/*
 * Plays the operating system for tests: answers come from fields the test sets, and what the code
 * under test did is kept in others for the test to read. File names are made full against the
 * fake's directory and code page before they meet the map, so two spellings of one file find the
 * same entry. Output ends up in strings, with the failures and short writes the test asked for. An
 * exception raised by a test goes to the handler of the innermost routed run, and ending the run
 * is a C++ throw that unwinds back to the test.
 */
#include "tests/fake_os.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "names/full_path_name.h"
#include "names/name_limits.h"

namespace quorvel {

CodePage FakeOs::Page() const { return CodePageOf(code_page); }

NameAnswer FakeOs::CurrentDirectory() {
  log.push_back("cwd");
  if (cwd_fails) return {std::nullopt, NameLimit::CurrentDirectory(0)};
  if (!CurrentDirectoryFits(cwd.size())) {
    return {std::nullopt, NameLimit::CurrentDirectory(cwd.size())};
  }
  // The system answers a zero-ended text: what follows a zero is not in it.
  return {std::string(cwd.c_str()), {}};  // NOLINT(readability-redundant-string-cstr)
}

NameAnswer FakeOs::FullPathName(std::string_view name) {
  log.push_back("full " + std::string(name));
  if (full_path) return full_path(name);
  return FullNameWithinLimits(name, cwd, Page());
}

SystemTexts FakeOs::TakeUnheldTexts() {
  const SystemTexts texts = unheld_texts;
  unheld_texts = SystemTexts();
  return texts;
}

std::string FakeOs::Full(std::string_view name) const {
  return UnlimitedFullName(name, cwd, Page());
}

LookupAnswer FakeOs::Lookup(std::string_view name) {
  // Recorded before the limit is checked, so names refused for their length are listed too.
  lookups.emplace_back(name);
  log.push_back("lookup " + std::string(name));
  // The bytes, as the POSIX layer counts them.
  if (!AnsiNameFits(name.size())) return {NameKind::kMissing, NameLimit::Lookup(name.size())};
  const auto it = files.find(Full(name));
  if (it == files.end()) return {NameKind::kMissing, {}};
  return {it->second.directory ? NameKind::kDirectory : NameKind::kFile, {}};
}

OsStatus FakeOs::CreateLink(std::string_view new_link, std::string_view org_link) {
  log.push_back("link " + std::string(new_link) + " <- " + std::string(org_link));
  if (during_link) during_link();
  // Searched only after the hook has run: the hook may erase or add files, and an iterator taken
  // earlier could be left dangling.
  const auto org = files.find(Full(org_link));
  const std::string target = Full(new_link);
  if (refuse_links || org == files.end() || org->second.directory || files.count(target) != 0) {
    return {link_error};
  }
  // The new name gets a copy of the entry, so a later change to one name's content does not show
  // under the other.
  files[target] = org->second;
  return {};
}

std::optional<Handle> FakeOs::StdHandle(StdStream stream) {
  return stream == StdStream::kOutput ? stdout_handle : std::optional<Handle>(kStderr);
}

FileType FakeOs::FileTypeOf(Handle handle) {
  log.push_back("type " + std::to_string(handle));
  if (handle == kStderr || handle == kFullDevice) return FileType::kChar;
  if (handle == kPipeWithoutReader) return FileType::kPipe;
  return stdout_type;
}

WriteAnswer FakeOs::Write(Handle handle, std::string_view bytes) {
  if (handle == kStderr) {
    stderr_bytes.append(bytes);
    return {bytes.size(), 0};
  }
  if (handle == kFullDevice) return {0, 112};         // ERROR_DISK_FULL
  if (handle == kPipeWithoutReader) return {0, 232};  // ERROR_NO_DATA
  stdout_chunks.emplace_back(bytes);
  // The count is never reset and failed writes use it up too: with stdout_writes {true, false} the
  // second write fails and the third succeeds.
  const std::size_t n = write_count_++;
  if (n < stdout_writes.size() && !stdout_writes[n]) return {0, write_error};
  // With a limit of 3, ten bytes move 3; with a limit of 0 they still move 1, so a caller that
  // loops over the rest gets on.
  const std::size_t written =
      bytes.empty() ? 0 : std::max<std::size_t>(1, std::min(bytes.size(), stdout_write_limit));
  stdout_bytes.append(bytes.substr(0, written));
  return {written, 0};
}

bool FakeOs::IsConsole(Handle handle) {
  return (handle == kStdout && stdout_console) || (handle == kStderr && stderr_console);
}

WriteAnswer FakeOs::WriteToConsole(Handle handle, std::string_view text) {
  text = text.substr(0, kConsoleTextLimit);  // as the layers show it
  console_chunks.emplace_back(text);
  const std::size_t limit = stdout_write_limit;
  stdout_write_limit = SIZE_MAX;  // a console write is whole or failed
  // The count in the answer is that of the cut text, so a longer text comes back as partly
  // written.
  WriteAnswer answer = Write(handle, text);
  stdout_write_limit = limit;
  return answer;
}

void FakeOs::Close(Handle handle) { log.push_back("close " + std::to_string(handle)); }

bool FakeOs::FilterLetsReportRun() {
  log.emplace_back("filter");
  return filter_lets_report_run;
}

void FakeOs::ToOem(char* text) { log.push_back("oem " + std::string(text)); }

void FakeOs::RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) {
  // Kept so that a nested run hands the route back to the run around it, or to null after the
  // outermost.
  OsExceptionHandler* const outer = route;
  route = &handler;
  // Exit throws, so the body may end by an exception that passes here.
  const struct Restore {
    FakeOs& os;
    OsExceptionHandler* outer;
    ~Restore() { os.route = outer; }
  } restore{*this, outer};
  body(context);
}

void FakeOs::RaiseOsException(const OsException& exception) {
  if (route == nullptr) {
    std::fprintf(stderr, "FakeOs: an operating-system exception with no route\n");
    std::abort();
  }
  route->OnOsException(exception);
  std::abort();  // the handler does not return
}

void FakeOs::Exit(ExitStatus status) { throw Exited{status}; }

}  // namespace quorvel
