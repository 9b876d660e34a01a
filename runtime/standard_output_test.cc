#include "runtime/standard_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/run_time_failure.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

using Chunks = std::vector<std::string>;

// The error code a test raises, or 0 when it raises nothing.
uint32_t TestedError(StandardOutput& out) {
  try {
    out.OutputTest();
  } catch (const EInOutError& error) {
    return error.code();
  }
  return 0;
}

TEST(StandardOutputTest, WritesOutWhenTheBufferIsFull) {
  struct Row {
    std::size_t size;
    std::size_t written_at_once;  // what the write itself puts out
  };
  const Row rows[] = {{127, 0}, {128, 128}, {129, 128}, {256, 256}, {300, 256}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    FakeOs os;
    StandardOutput out(os);
    const std::string text(row.size, 'x');
    out.Write(text);
    EXPECT_EQ(os.stdout_bytes.size(), row.written_at_once);
    EXPECT_EQ(out.buffered(), row.size - row.written_at_once);
    out.Flush();
    EXPECT_EQ(os.stdout_bytes, text);
  }
}

// A line of 127 bytes puts its CR on the buffer's last byte: the LF goes
// out alone, a write of one byte, which is a write like any other.
TEST(StandardOutputTest, LineEndsWriteOutOnlyOnACharacterDevice) {
  const std::string x127(127, 'x');
  struct Row {
    const char* what;
    FileType type;
    std::vector<std::string> lines;
    Chunks chunks;
  };
  // clang-format off
  const Row rows[] = {
      {"character device", FileType::kChar, {"org", "new"}, {"org\r\n", "new\r\n"}},
      {"disk", FileType::kDisk, {"org", "new"}, {"org\r\nnew\r\n"}},
      {"pipe", FileType::kPipe, {"org", "new"}, {"org\r\nnew\r\n"}},
      {"character device, CR LF cut", FileType::kChar, {x127, "new"}, {x127 + "\r", "\n", "new\r\n"}},
      {"disk, CR LF cut, the LF last", FileType::kDisk, {x127}, {x127 + "\r", "\n"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.stdout_type = row.type;
    StandardOutput out(os);
    for (const std::string& line : row.lines) EXPECT_NO_THROW(WriteReportLine(out, line));
    EXPECT_EQ(out.WriteOutAtShutdown(), 0u);
    EXPECT_EQ(os.stdout_chunks, row.chunks);
  }
}

TEST(StandardOutputTest, TheTypeIsAskedOnceAtTheFirstWrite) {
  FakeOs os;
  StandardOutput out(os);
  EXPECT_TRUE(os.log.empty());
  out.Write("a");
  out.Write("b");
  out.WriteLineEnd();
  EXPECT_EQ(os.log, std::vector<std::string>{"type 1"});
}

TEST(StandardOutputTest, AFailedWriteOutLosesItsBufferAndTheRestOfItsWrite) {
  FakeOs os;
  os.stdout_writes = {false};
  StandardOutput out(os);
  out.Write(std::string(100, 'a'));
  out.Write(std::string(100, 'b'));  // fills at 128, fails, drops the 72 b's left
  EXPECT_EQ(out.buffered(), 0u);
  EXPECT_EQ(out.recorded_error(), 112u);
  out.Write("later");
  out.Flush();
  EXPECT_EQ(os.stdout_chunks, (Chunks{std::string(100, 'a') + std::string(28, 'b'), "later"}));
  EXPECT_EQ(os.stdout_bytes, "later");
  EXPECT_EQ(TestedError(out), 112u);
}

TEST(StandardOutputTest, OneRecordThatALaterErrorReplacesAndATestClears) {
  FakeOs os;
  os.stdout_writes = {false, false};
  StandardOutput out(os);
  out.Write("first");
  os.write_error = 31;
  out.Flush();
  os.write_error = 112;
  out.Write("second");
  out.Flush();
  EXPECT_EQ(TestedError(out), 112u);
  EXPECT_EQ(TestedError(out), 0u);
  EXPECT_EQ(out.recorded_error(), 0u);
}

TEST(StandardOutputTest, WriteReportLineRaisesAfterTheLineEnd) {
  FakeOs os;
  os.stdout_type = FileType::kChar;
  os.stdout_writes = {false};
  StandardOutput out(os);
  try {
    WriteReportLine(out, "ok.");
    FAIL() << "no failure raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.code(), 112u);
  }
  EXPECT_EQ(os.stdout_chunks, Chunks{"ok.\r\n"});
}

TEST(StandardOutputTest, AFailedOpeningRecords105AndStoresNothing) {
  struct Row {
    const char* what;
    std::optional<Handle> handle;
    FileType type;
    std::vector<std::string> log;
  };
  // clang-format off
  const Row rows[] = {
      {"no handle", std::nullopt, FileType::kDisk, {}},
      {"unknown type", FakeOs::kStdout, FileType::kUnknown, {"type 1", "close 1"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.stdout_handle = row.handle;
    os.stdout_type = row.type;
    StandardOutput out(os);
    out.Write("org: x");
    EXPECT_EQ(TestedError(out), 105u);
    out.WriteLineEnd();  // opening is not tried again
    EXPECT_EQ(TestedError(out), 105u);
    out.Flush();
    out.WriteOutAtShutdown();
    EXPECT_EQ(out.buffered(), 0u);
    EXPECT_TRUE(os.stdout_chunks.empty());
    EXPECT_EQ(os.log, row.log);
  }
}

TEST(StandardOutputTest, TheShutDownWriteOutRecordsButRaisesNothing) {
  FakeOs os;
  os.stdout_writes = {false};
  StandardOutput out(os);
  out.Write("ng. OrgLink not Found.\r\n");
  EXPECT_NO_THROW(out.WriteOutAtShutdown());
  EXPECT_EQ(os.stdout_chunks.size(), 1u);
  EXPECT_EQ(os.stdout_bytes, "");
  EXPECT_EQ(out.recorded_error(), 112u);
}

// An Os that answers a write with neither a byte nor an error, which no
// layer does: WriteAll fails at once instead of calling again for ever.
class NothingWrittenOs : public FakeOs {
 public:
  WriteAnswer Write(Handle, std::string_view) override {
    ++calls;
    return {};
  }
  int calls = 0;
};

TEST(StandardOutputTest, AWriteOfNothingIsAFailure) {
  NothingWrittenOs os;
  EXPECT_EQ(WriteAll(os, FakeOs::kStdout, "abc"), StandardOutput::kNothingWritten);
  EXPECT_EQ(os.calls, 1);
  StandardOutput out(os);
  out.Write("x");
  out.Flush();
  EXPECT_EQ(TestedError(out), StandardOutput::kNothingWritten);
}

// On a console every write-out is shown through WriteToConsole, and never
// with half a character: what the buffer's end cuts waits for the next one.
TEST(StandardOutputTest, AConsoleIsShownWholeCharacters) {
  const std::string x127(127, 'x'), x128(128, 'x');
  CodePageReport utf8;
  utf8.utf8 = true;
  CodePageReport cp932;
  cp932.double_byte = true;
  cp932.lead_byte_bounds[0] = 0x81, cp932.lead_byte_bounds[1] = 0x9F;
  cp932.lead_byte_bounds[2] = 0xE0, cp932.lead_byte_bounds[3] = 0xFC;
  struct Row {
    const char* what;
    CodePageReport page;
    std::string text;
    Chunks shown;
  };
  // clang-format off
  const Row rows[] = {
      {"utf8: Ω across the buffer's end", utf8, x127 + "\xCE\xA9\r\n",
       {x127, "\xCE\xA9\r\n"}},
      {"utf8: 😀 across it, three bytes held", utf8, x127.substr(2) + "\xF0\x9F\x98\x80.\r\n",
       {x127.substr(2), "\xF0\x9F\x98\x80.\r\n"}},
      {"utf8: U+0800, lowest of three bytes, across it", utf8, x127.substr(1) + "\xE0\xA0\x80\r\n",
       {x127.substr(1), "\xE0\xA0\x80\r\n"}},
      // Three bytes held and a full buffer after them: the write-out's copy
      // is as long as it can be.
      {"utf8: three bytes held as the buffer fills again", utf8,
       x127.substr(2) + "\xF0\x9F\x98\x80" + x127 + "\r\n",
       {x127.substr(2), "\xF0\x9F\x98\x80" + x127, "\r\n"}},
      {"utf8: whole at the end, nothing held", utf8, x127.substr(1) + "\xCE\xA9\r\n",
       {x127.substr(1) + "\xCE\xA9", "\r\n"}},
      {"cp932: a lead byte at the end", cp932, x127 + "\x95\\\r\n", {x127, "\x95\\\r\n"}},
      {"cp932: a trail byte of lead value at the end", cp932, x127.substr(1) + "\x95\x95\r\n",
       {x127.substr(1) + "\x95\x95", "\r\n"}},
      {"single-byte: every byte a character", CodePageReport(), x127 + "\xE9\xE9\r\n",
       {x127 + "\xE9", "\xE9\r\n"}},
      {"a lone first byte at the end is shown at the shut-down", utf8, x128 + "\xCE",
       {x128, "\xCE"}},
      {"single-byte: CR on the buffer's last byte, LF shown alone", CodePageReport(),
       x127 + "\r\n", {x127 + "\r", "\n"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.stdout_type = FileType::kChar;
    os.stdout_console = true;
    os.code_page = row.page;
    StandardOutput out(os);
    const std::size_t line_end = row.text.rfind("\r\n");
    if (line_end == std::string::npos) {
      out.Write(row.text);
    } else {
      out.Write(row.text.substr(0, line_end));
      out.WriteLineEnd();
    }
    EXPECT_EQ(TestedError(out), 0u);
    EXPECT_EQ(out.WriteOutAtShutdown(), 0u);
    EXPECT_EQ(os.console_chunks, row.shown);
    EXPECT_EQ(os.stdout_bytes, row.text);  // the bytes themselves unchanged
  }
}

TEST(StandardOutputTest, OnlyAConsoleIsWrittenThroughTheConsole) {
  // A file, a pipe, and a character device that is no console (NUL, a
  // full device): the bytes as they are, cut where the buffer ends.
  const std::string text = std::string(127, 'x') + "\xCE\xA9\r\n";
  for (FileType type : {FileType::kDisk, FileType::kPipe, FileType::kChar}) {
    SCOPED_TRACE(static_cast<int>(type));
    FakeOs os;
    os.stdout_type = type;
    os.code_page.utf8 = true;
    StandardOutput out(os);
    out.Write(text);
    out.WriteLineEnd();
    out.Flush();
    EXPECT_TRUE(os.console_chunks.empty());
    EXPECT_EQ(os.stdout_chunks.front(), text.substr(0, 128));
    EXPECT_EQ(os.stdout_bytes, text + "\r\n");
  }
}

TEST(StandardOutputTest, AFailedConsoleWriteIsRecordedAndLosesWhatWasHeld) {
  FakeOs os;
  os.stdout_type = FileType::kChar;
  os.stdout_console = true;
  os.code_page.utf8 = true;
  os.stdout_writes = {false};
  StandardOutput out(os);
  out.Write(std::string(127, 'x') + "\xCE");  // the write-out of 127 fails, Ω's first byte held
  EXPECT_EQ(TestedError(out), 112u);
  out.Write("\xA9\r\n");
  out.Flush();
  EXPECT_EQ(os.console_chunks.back(), "\xA9\r\n");
}

// Before an error line, what is held goes out, so that one file holding
// both streams reads in order; an open line is answered once, and a failure
// of that write-out is the shut-down's to tell, not an output test's.
TEST(StandardOutputTest, AnErrorLineFindsTheReportWrittenOut) {
  struct Row {
    const char* what;
    std::vector<std::string> writes;  // "|" flushes
    bool open;
  };
  // clang-format off
  const Row rows[] = {
      {"nothing written", {}, false},
      {"whole lines held", {"org: a\r\n", "new: b\r\n"}, false},
      {"create... flushed", {"org: a\r\n", "create... ", "|"}, true},
      {"create... held", {"create... "}, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    StandardOutput out(os);
    std::string all;
    for (const std::string& write : row.writes) {
      if (write == "|") {
        out.Flush();
      } else {
        out.Write(write);
        all += write;
      }
    }
    EXPECT_EQ(out.WriteOutBeforeErrorLine(), row.open);
    EXPECT_EQ(os.stdout_bytes, all);
    EXPECT_FALSE(out.WriteOutBeforeErrorLine());  // the caller ended the line
  }

  FakeOs refusing;
  refusing.stdout_writes = {false};
  StandardOutput out(refusing);
  out.Write("ng. OrgLink not Found.\r\n");
  EXPECT_FALSE(out.WriteOutBeforeErrorLine());
  EXPECT_EQ(TestedError(out), 0u);  // the outcome stands
  EXPECT_EQ(out.WriteOutAtShutdown(), 112u);
  EXPECT_EQ(out.WriteOutAtShutdown(), 0u);
}

}  // namespace
}  // namespace quorvel
