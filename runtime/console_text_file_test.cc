/*
 * Drives the buffered output against a fake system that keeps the chunks it is handed, logs calls
 * and can refuse writes. The tests pin down when bytes leave the buffer, when the handle is
 * examined, and how an error waits until it is tested. The sizes rest on a buffer of 128 bytes,
 * and a refused write gives 112 unless a test sets another code.
 */
#include "runtime/console_text_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/run_time_failure.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

using Chunks = std::vector<std::string>;

// The error code a test raises, or 0 when it raises nothing.
uint32_t TestedError(ConsoleTextFile& out) {
  try {
    out.OutputTest();
  } catch (const EInOutError& error) {
    return error.code();
  }
  return 0;
}

TEST(ConsoleTextFileTest, WritesOutWhenTheBufferIsFull) {
  struct Row {
    std::size_t size;
    std::size_t written_at_once;  // what the write itself puts out
  };
  // A full buffer goes out at once, without waiting for a further byte: 128 leaves nothing held,
  // 129 leaves 1, and 300 fills it twice and leaves 44.
  const Row rows[] = {{127, 0}, {128, 128}, {129, 128}, {256, 256}, {300, 256}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    FakeOs os;
    ConsoleTextFile out(os);
    const std::string text(row.size, 'x');
    out.Write(text);
    EXPECT_EQ(os.stdout_bytes.size(), row.written_at_once);
    EXPECT_EQ(out.buffered(), row.size - row.written_at_once);
    out.Flush();
    EXPECT_EQ(os.stdout_bytes, text);
  }
}

TEST(ConsoleTextFileTest, LineEndsWriteOutOnlyOnACharacterDevice) {
  // On a character device each line end writes out, so two lines make two chunks. For a disk file
  // or a pipe all 10 bytes stay held until the shut-down.
  const std::pair<FileType, Chunks> rows[] = {
      {FileType::kChar, {"org\r\n", "new\r\n"}},
      {FileType::kDisk, {"org\r\nnew\r\n"}},
      {FileType::kPipe, {"org\r\nnew\r\n"}},
  };
  for (const auto& [type, chunks] : rows) {
    SCOPED_TRACE(static_cast<int>(type));
    FakeOs os;
    os.stdout_type = type;
    ConsoleTextFile out(os);
    WriteReportLine(out, "org");
    WriteReportLine(out, "new");
    out.WriteOutAtShutdown();
    EXPECT_EQ(os.stdout_chunks, chunks);
  }
}

TEST(ConsoleTextFileTest, TheTypeIsAskedOnceAtTheFirstWrite) {
  FakeOs os;
  ConsoleTextFile out(os);
  // Constructing the file asks the system nothing.
  EXPECT_TRUE(os.log.empty());
  out.Write("a");
  out.Write("b");
  out.WriteLineEnd();
  EXPECT_EQ(os.log, std::vector<std::string>{"type 1"});
}

TEST(ConsoleTextFileTest, AFailedWriteOutLosesItsBufferAndTheRestOfItsWrite) {
  FakeOs os;
  // Only the first write is refused; those after the end of the list succeed.
  os.stdout_writes = {false};
  ConsoleTextFile out(os);
  out.Write(std::string(100, 'a'));
  out.Write(std::string(100, 'b'));  // fills at 128, fails, drops the 72 b's left
  EXPECT_EQ(out.buffered(), 0u);
  EXPECT_EQ(out.recorded_error(), 112u);
  out.Write("later");
  out.Flush();
  // The chunks include the refused attempt, 100 a's and 28 b's, while stdout_bytes holds only what
  // was accepted.
  EXPECT_EQ(os.stdout_chunks, (Chunks{std::string(100, 'a') + std::string(28, 'b'), "later"}));
  EXPECT_EQ(os.stdout_bytes, "later");
  // The later write succeeded, but a success does not clear the record.
  EXPECT_EQ(TestedError(out), 112u);
}

TEST(ConsoleTextFileTest, OneRecordThatALaterErrorReplacesAndATestClears) {
  FakeOs os;
  os.stdout_writes = {false, false};
  ConsoleTextFile out(os);
  out.Write("first");
  // The two refusals get different codes, so the test can tell which one is kept: 31 is recorded
  // first, then overwritten by 112.
  os.write_error = 31;
  out.Flush();
  os.write_error = 112;
  out.Write("second");
  out.Flush();
  EXPECT_EQ(TestedError(out), 112u);
  EXPECT_EQ(TestedError(out), 0u);
  EXPECT_EQ(out.recorded_error(), 0u);
}

TEST(ConsoleTextFileTest, WriteReportLineRaisesAfterTheLineEnd) {
  FakeOs os;
  os.stdout_type = FileType::kChar;
  os.stdout_writes = {false};
  ConsoleTextFile out(os);
  try {
    WriteReportLine(out, "ok.");
    FAIL() << "no failure raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.code(), 112u);
  }
  // Text and line end arrive as one chunk, because the text alone does not fill the buffer and the
  // line end triggers the write.
  EXPECT_EQ(os.stdout_chunks, Chunks{"ok.\r\n"});
}

TEST(ConsoleTextFileTest, AFailedOpeningRecords105AndStoresNothing) {
  struct Row {
    const char* what;
    std::optional<Handle> handle;
    FileType type;
    std::vector<std::string> log;
  };
  // Without a handle there is no type to ask for and nothing to close. A handle of unknown type is
  // closed again, and the log shows that happening once although two writes follow.
  const Row rows[] = {
      {"no handle", std::nullopt, FileType::kDisk, {}},
      {"unknown type", FakeOs::kStdout, FileType::kUnknown, {"type 1", "close 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.stdout_handle = row.handle;
    os.stdout_type = row.type;
    ConsoleTextFile out(os);
    out.Write("org: x");
    EXPECT_EQ(TestedError(out), 105u);
    out.WriteLineEnd();  // opening is not tried again
    // The test before cleared the record, so this 105 was recorded anew by the line end.
    EXPECT_EQ(TestedError(out), 105u);
    out.Flush();
    out.WriteOutAtShutdown();
    EXPECT_EQ(out.buffered(), 0u);
    EXPECT_TRUE(os.stdout_chunks.empty());
    EXPECT_EQ(os.log, row.log);
  }
}

TEST(ConsoleTextFileTest, TheShutDownWriteOutRecordsButRaisesNothing) {
  FakeOs os;
  os.stdout_writes = {false};
  ConsoleTextFile out(os);
  out.Write("ng. OrgLink not Found.\r\n");
  EXPECT_NO_THROW(out.WriteOutAtShutdown());
  EXPECT_EQ(os.stdout_chunks.size(), 1u);
  EXPECT_EQ(os.stdout_bytes, "");
  // The code stays on record because the shut-down write does not go through OutputTest.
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

TEST(ConsoleTextFileTest, AWriteOfNothingIsAFailure) {
  NothingWrittenOs os;
  EXPECT_EQ(WriteAll(os, FakeOs::kStdout, "abc"), ConsoleTextFile::kNothingWritten);
  EXPECT_EQ(os.calls, 1);
  ConsoleTextFile out(os);
  out.Write("x");
  out.Flush();
  EXPECT_EQ(TestedError(out), ConsoleTextFile::kNothingWritten);
}

}  // namespace
}  // namespace quorvel
