/*
 * Gathers text in a fixed buffer and sends it to standard output, whose handle is looked up at the
 * first write. Failures raise nothing where they happen: error_ keeps the latest until OutputTest
 * throws it, so a caller has to ask.
 */
#include "runtime/console_text_file.h"

#include <cstring>

#include "runtime/run_time_failure.h"

namespace quorvel {

bool ConsoleTextFile::EnsureOpen() {
  if (state_ == State::kUnopened) {
    // Set before the attempt, so that a failed opening is final and later writes only record the
    // error again.
    state_ = State::kFailed;
    const Handle handle = os_.StdHandle(StdStream::kOutput);
    if (handle != kInvalidHandle) {
      const FileType type = os_.FileTypeOf(handle);
      if (type == FileType::kUnknown) {
        os_.Close(handle);
      } else {
        state_ = State::kOpen;
        handle_ = handle;
        char_device_ = type == FileType::kChar;
      }
    }
  }
  if (state_ == State::kOpen) return true;
  error_ = kNotOpenForOutput;
  return false;
}

bool ConsoleTextFile::WriteOut() {
  if (state_ != State::kOpen || used_ == 0) return true;
  const bool written = os_.Write(handle_, buffer_, used_);
  // Emptied after a failure too: the next Write finds room, and the lost bytes are not sent again.
  used_ = 0;
  if (!written) error_ = os_.LastError();
  return written;
}

void ConsoleTextFile::Write(std::string_view text) {
  if (!EnsureOpen()) return;
  while (!text.empty()) {
    // With 100 of 128 bytes held, a text of 100 is taken as 28, then 72.
    const std::size_t take = std::min(text.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
    if (used_ == kBufferSize && !WriteOut()) return;
  }
}

void ConsoleTextFile::WriteLineEnd() {
  Write("\r\n");
  if (state_ == State::kOpen && char_device_) WriteOut();
}

void ConsoleTextFile::Flush() { WriteOut(); }

void ConsoleTextFile::OutputTest() {
  if (error_ == 0) return;
  const uint32_t code = error_;
  error_ = 0;
  throw EInOutError(code);
}

void ConsoleTextFile::WriteOutAtShutdown() { WriteOut(); }

void WriteReportLine(ConsoleTextFile& out, std::string_view text) {
  out.Write(text);
  out.WriteLineEnd();
  out.OutputTest();
}

}  // namespace quorvel
