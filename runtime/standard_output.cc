#include "runtime/standard_output.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "runtime/run_time_failure.h"

namespace quorvel {

bool StandardOutput::EnsureOpen() {
  if (state_ == State::kUnopened) {
    state_ = State::kFailed;
    const std::optional<Handle> handle = os_.StdHandle(StdStream::kOutput);
    if (handle) {
      const FileType type = os_.FileTypeOf(*handle);
      if (type == FileType::kUnknown) {
        os_.Close(*handle);
      } else {
        state_ = State::kOpen;
        handle_ = *handle;
        char_device_ = type == FileType::kChar;
        console_ = char_device_ && os_.IsConsole(*handle);
        if (console_) page_ = CodePageOf(os_.ReportCodePage());
      }
    }
  }
  if (state_ == State::kOpen) return true;
  error_ = kNotOpenForOutput;
  return false;
}

bool StandardOutput::WriteOut(bool last) {
  if (state_ != State::kOpen || (used_ == 0 && (held_size_ == 0 || !last))) return true;
  const uint32_t error =
      console_ ? ShowOnConsole(last) : WriteAll(os_, handle_, std::string_view(buffer_, used_));
  used_ = 0;
  if (error != 0) error_ = error;
  return error == 0;
}

uint32_t StandardOutput::ShowOnConsole(bool last) {
  // One write-out is one console write: all that is held and buffered.
  static_assert(kLongestTail + kBufferSize <= Os::kConsoleTextLimit,
                "a console write-out must fit Os::WriteToConsole");
  char text[kLongestTail + kBufferSize];
  std::memcpy(text, held_, held_size_);
  std::memcpy(text + held_size_, buffer_, used_);
  const std::size_t size = held_size_ + used_;
  // The text begins at a character: what was held back began one.
  const std::size_t tail = last ? 0 : page_.IncompleteTail(std::string_view(text, size));
  std::memcpy(held_, text + size - tail, tail);
  held_size_ = tail;
  if (size == tail) return 0;
  const WriteAnswer answer = os_.WriteToConsole(handle_, std::string_view(text, size - tail));
  if (answer.error != 0) {
    held_size_ = 0;  // lost with the rest of the write-out
    return answer.error;
  }
  return answer.written == 0 ? kNothingWritten : 0;
}

void StandardOutput::Write(std::string_view text) {
  if (!EnsureOpen()) return;
  while (!text.empty()) {
    const std::size_t take = std::min(text.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
    if (used_ == kBufferSize && !WriteOut()) return;
  }
}

void StandardOutput::WriteLineEnd() {
  Write("\r\n");
  if (state_ == State::kOpen && char_device_) WriteOut();
}

void StandardOutput::Flush() { WriteOut(); }

uint32_t StandardOutput::TakeError() {
  const uint32_t code = error_;
  error_ = 0;
  return code;
}

void StandardOutput::OutputTest() {
  if (const uint32_t code = TakeError()) throw EInOutError(code);
}

uint32_t StandardOutput::WriteOutAtShutdown() { return WriteOut(true) ? 0 : error_; }

void WriteReportLine(StandardOutput& out, std::string_view text) {
  out.Write(text);
  out.WriteLineEnd();
  out.OutputTest();
}

uint32_t WriteAll(Os& os, Handle handle, std::string_view bytes) {
  // A short count is not the end of the write: dropping the rest would lose
  // the end of the report and still count it as written.
  while (!bytes.empty()) {
    const WriteAnswer answer = os.Write(handle, bytes);
    if (answer.error != 0) return answer.error;
    if (answer.written == 0) return StandardOutput::kNothingWritten;
    bytes.remove_prefix(std::min(answer.written, bytes.size()));
  }
  return 0;
}

}  // namespace quorvel
