#include "runtime/standard_output.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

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
  std::size_t written = 0;
  uint32_t error;
  if (console_) {
    error = ShowOnConsole(last);
    // What is shown ends where the buffer does, but for a held-back
    // character, which is no line end.
    if (error == 0 && used_ > 0) line_open_ = buffer_[used_ - 1] != '\n' || held_size_ > 0;
  } else {
    error = WriteAll(os_, handle_, std::string_view(buffer_, used_), &written);
    if (written > 0) line_open_ = buffer_[written - 1] != '\n';
  }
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

uint32_t StandardOutput::WriteOutAtShutdown() {
  const uint32_t earlier = shutdown_error_;
  shutdown_error_ = 0;
  return WriteOut(true) ? earlier : error_;
}

bool StandardOutput::WriteOutBeforeErrorLine() {
  const uint32_t recorded = error_;
  if (!WriteOut()) shutdown_error_ = error_;
  error_ = recorded;
  // The caller ends an open line on standard error, once.
  return std::exchange(line_open_, false);
}

void WriteReportLine(StandardOutput& out, std::string_view text) {
  out.Write(text);
  out.WriteLineEnd();
  out.OutputTest();
}

uint32_t WriteAll(Os& os, Handle handle, std::string_view bytes, std::size_t* written) {
  // A short count is not the end of the write: dropping the rest would lose
  // the end of the report and still count it as written.
  std::size_t done = 0;
  uint32_t error = 0;
  while (done < bytes.size()) {
    const WriteAnswer answer = os.Write(handle, bytes.substr(done));
    if (answer.error != 0 || answer.written == 0) {
      error = answer.error != 0 ? answer.error : StandardOutput::kNothingWritten;
      break;
    }
    done += std::min(answer.written, bytes.size() - done);
  }
  if (written != nullptr) *written = done;
  return error;
}

}  // namespace quorvel
