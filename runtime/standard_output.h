// Standard output, buffered, whatever it is (a file, a pipe, a console or
// another character device), over the raw services of Os (the run-time
// floor: it includes platform/ and names/ below it).
//
// - Opened at the first write, on StdHandle(kOutput). Opening fails for no
//   handle, or for a handle of unknown type, which is then closed.
//   Every write to a file that failed to open records 105 and stores nothing.
// - 128-byte buffer: a write stores its bytes in order and writes the buffer
//   out whenever it is full. A line end writes it out only on a character
//   device; Flush always does.
// - A write-out writes all of its bytes: after a short count it writes the
//   rest (WriteAll). A failed write-out, first call or retry, empties the
//   buffer all the same (its bytes are lost), records the system's error
//   code, and the write in progress stores none of its remaining bytes. One
//   record: a later error replaces an earlier one.
// - OutputTest raises EInOutError with the recorded code and clears it;
//   TakeError answers the code and clears it, raising nothing. Nothing here
//   allocates, so that a failure report can write where an exception
//   handler runs.
// - WriteOutAtShutdown records its error and answers it; nothing tests it.
// - Before a line on standard error, WriteOutBeforeErrorLine writes out what
//   is held, so that where both streams are one file the report's lines
//   come first and whole. Its failure is the shut-down's to tell, never an
//   output test's, so it changes no outcome.
// - On a console (Os::IsConsole) a write-out goes through
//   Os::WriteToConsole, which shows the text as typed. A character that the
//   buffer's end cuts is held back, carried over to the next write-out and
//   shown whole; the shut-down's write-out shows whatever is held. Files,
//   pipes and other character devices get the bytes as they are.
#ifndef QUORVEL_RUNTIME_STANDARD_OUTPUT_H_
#define QUORVEL_RUNTIME_STANDARD_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "names/code_page.h"
#include "platform/os.h"

namespace quorvel {

class StandardOutput {
 public:
  static constexpr std::size_t kBufferSize = 128;
  static constexpr uint32_t kNotOpenForOutput = 105;
  // What a write that moved nothing, with no error from the Os, is recorded
  // as (ERROR_WRITE_FAULT): another call would do no better.
  static constexpr uint32_t kNothingWritten = 29;

  explicit StandardOutput(Os& os) : os_(os) {}
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void Write(std::string_view text);
  // CR LF.
  void WriteLineEnd();
  void Flush();
  // Throws EInOutError when an error was recorded since the last test.
  void OutputTest();
  // The recorded error code, cleared; 0 for none.
  uint32_t TakeError();
  // The error of this last write-out, 0 when it went well or had nothing
  // to write.
  uint32_t WriteOutAtShutdown();
  // What is held, written out; a failure is kept for WriteOutAtShutdown to
  // answer. Answers whether what has reached the file ends inside a line
  // ("create... " with nothing after it), which an error line must not
  // continue; the caller ends that line on standard error, so it is
  // answered once:
  //   "org: a\r\n" held => written, false   "create... " flushed => true
  bool WriteOutBeforeErrorLine();

  // The recorded error code, 0 for none.
  uint32_t recorded_error() const { return error_; }
  std::size_t buffered() const { return used_; }

 private:
  enum class State { kUnopened, kOpen, kFailed };

  bool EnsureOpen();
  // Writes the buffer out and empties it; false after a failure. `last`:
  // nothing follows, so a held-back character goes out as it is.
  bool WriteOut(bool last = false);
  // The console's write-out of the held bytes and the buffer: 0, or the
  // system's error code.
  uint32_t ShowOnConsole(bool last);

  Os& os_;
  State state_ = State::kUnopened;
  Handle handle_ = 0;  // while open
  bool char_device_ = false;
  bool console_ = false;
  CodePage page_;  // on a console, the code page it is shown in
  static constexpr std::size_t kLongestTail = CodePage::kLongestIncompleteTail;
  char held_[kLongestTail];
  std::size_t held_size_ = 0;
  uint32_t error_ = 0;
  uint32_t shutdown_error_ = 0;  // of a write-out before an error line
  bool line_open_ = false;       // what reached the file ends inside a line
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

// One report line: the text, CR LF, then one output test.
void WriteReportLine(StandardOutput& out, std::string_view text);

// Writes every byte with as many Os::Write calls as it takes: 0, or the
// system's error code of the call that failed, after which nothing more is
// written. A call that answers no error and no byte is a failure all the
// same (StandardOutput::kNothingWritten), not a reason to call again.
// `written`, when given, gets the count that was taken, a failure's too.
uint32_t WriteAll(Os& os, Handle handle, std::string_view bytes, std::size_t* written = nullptr);

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_STANDARD_OUTPUT_H_
