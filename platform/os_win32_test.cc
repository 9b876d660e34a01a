// What only the Windows layer shows, against the real Win32 API (under Wine
// here).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/os_exception.h"
#include "tests/os_test_world.h"

#if defined(__x86_64__)
// The route's handler, as the 64-bit image's function tables name it.
extern "C" EXCEPTION_DISPOSITION quorvel_OnGuardedFault(EXCEPTION_RECORD*, void*, CONTEXT*, void*);
#endif

namespace quorvel {
namespace {

class WindowsOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
};

TEST_F(WindowsOsTest, LeadBytesAreThoseOfTheAnsiCodePage) {
  struct Row {
    UINT code_page;
    std::vector<uint8_t> bounds;
  };
  // clang-format off
  const Row rows[] = {
      {932, {0x81, 0x9F, 0xE0, 0xFC}}, {936, {0x81, 0xFE}}, {949, {0x81, 0xFE}},
      {950, {0x81, 0xFE}},
  };
  // clang-format on
  const UINT acp = GetACP();
  // A run meant for a double-byte code page must have got it.
  if (const char* wanted = std::getenv("QUORVEL_EXPECT_ACP")) {
    ASSERT_EQ(acp, static_cast<UINT>(std::atoi(wanted)));
  }
  std::vector<uint8_t> expected(12, 0);
  bool double_byte = false;
  for (const Row& row : rows) {
    if (row.code_page != acp) continue;
    double_byte = true;
    std::copy(row.bounds.begin(), row.bounds.end(), expected.begin());
  }
  SCOPED_TRACE("code page " + std::to_string(acp));
  const CodePageReport report = os_.ReportCodePage();
  EXPECT_EQ(report.double_byte, double_byte);
  EXPECT_EQ(std::vector<uint8_t>(report.lead_byte_bounds, report.lead_byte_bounds + 12), expected);
}

// The kinds, a process started without the stream (NULL) and the write
// without a reader are the contract's (os_contract_test.cc); here, what is
// the Windows layer's own: the handle is the one set, its writes land in the
// file, Close closes it, a pipe without a reader fails with ERROR_NO_DATA,
// and INVALID_HANDLE_VALUE is no stream either.
TEST_F(WindowsOsTest, StandardOutputIsTheHandleSet) {
  RealWorld world;
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  struct Row {
    const char* what;
    std::string name;
  };
  const Row rows[] = {{"character device", "NUL"}, {"disk file", world.base() + "\\out"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const HANDLE file =
        CreateFileA(row.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const std::optional<Handle> handle = os_.StdHandle(StdStream::kOutput);
    ASSERT_EQ(handle, std::optional<Handle>(reinterpret_cast<Handle>(file)));
    os_.Write(*handle, "x");
    os_.Close(*handle);
    EXPECT_EQ(os_.FileTypeOf(*handle), FileType::kUnknown);  // closed
  }
  EXPECT_EQ(world.Content("out"), "x");
  EXPECT_EQ(os_.Write(world.PipeWithoutReader(), "x").error, static_cast<uint32_t>(ERROR_NO_DATA));

  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), std::nullopt);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       &wide[0], static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(size));
  return wide;
}

// The system keeps names in UTF-16. A character the code page lacks reads
// as "?" and is told; its best fit (O for \u03A9) would name another
// directory, which stands beside it here.
TEST_F(WindowsOsTest, ACharacterTheCodePageLacksReadsAsAQuestionMark) {
  if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, not " << GetACP();
  RealWorld world;
  world.MakeDirectory("Odir");
  const std::wstring omega = Wide(world.base()) + L"\\\u03A9dir";
  ASSERT_TRUE(CreateDirectoryW(omega.c_str(), nullptr));
  wchar_t saved[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  os_.TakeReplacedTexts();

  ASSERT_TRUE(SetCurrentDirectoryW(omega.c_str()));
  EXPECT_EQ(os_.CurrentDirectory().name, world.base() + "\\?dir");
  SystemTexts replaced = os_.TakeReplacedTexts();
  EXPECT_TRUE(replaced.Has(SystemText::kCurrentDirectory));
  EXPECT_FALSE(replaced.Has(SystemText::kFullName));
  EXPECT_TRUE(os_.TakeReplacedTexts().empty());  // told once
  // The system makes a relative name full against the current directory.
  EXPECT_EQ(os_.FullPathName("a.txt").name, world.base() + "\\?dir\\a.txt");
  replaced = os_.TakeReplacedTexts();
  EXPECT_TRUE(replaced.Has(SystemText::kFullName));
  EXPECT_FALSE(replaced.Has(SystemText::kCurrentDirectory));

  // What the code page holds, byte for byte, and nothing told.
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(world.base() + "\\Odir").c_str()));
  EXPECT_EQ(os_.CurrentDirectory().name, world.base() + "\\Odir");
  EXPECT_EQ(os_.FullPathName("caf\xE9.txt").name, world.base() + "\\Odir\\caf\xE9.txt");
  EXPECT_TRUE(os_.TakeReplacedTexts().empty());

  SetCurrentDirectoryW(saved);
}

// The existence test takes what the ANSI call converts, names of up to 260
// UTF-16 units however many bytes they are (a name past them is told by its
// bytes); the POSIX layer and the fake count bytes.
TEST_F(WindowsOsTest, TheExistenceTestCountsUnitsNotBytes) {
  if (GetACP() != 932) GTEST_SKIP() << "written for code page 932, not " << GetACP();
  RealWorld world;
  const std::string base = world.base() + "\\";
  struct Row {
    std::size_t units;
    bool taken;
  };
  const Row rows[] = {{259, true}, {260, true}, {261, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.units);
    // After the base, 表: two bytes, one unit.
    std::string name = base;
    for (std::size_t units = Wide(base).size(); units < row.units; ++units) name += "\x95\\";
    ASSERT_EQ(Wide(name).size(), row.units);
    const LookupAnswer answer = os_.Lookup(name);
    EXPECT_EQ(answer.kind, NameKind::kMissing);
    EXPECT_EQ(answer.limit.kind, row.taken ? NameLimit::kNone : NameLimit::kLookup);
    EXPECT_EQ(answer.limit.length, row.taken ? 0 : name.size());
  }
}

// Under WOW64 a name through Sysnative is handed to the link call as the
// System32 name it stands for, but only a name the ANSI call would take:
// one of more than MAX_PATH units stays as given, and Sysnative names
// nothing with the redirection off, however short its full name. Wine
// resolves Sysnative even then, and its ANSI calls take longer names, so
// there the link is made either way.
TEST_F(WindowsOsTest, UnderWow64ANameTheAnsiCallRefusesIsNotMadeNative) {
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "not under WOW64";
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine resolves Sysnative with the redirection off";
  }
  RealWorld world;
  world.MakeFile("org", "x");
  char windows[MAX_PATH];
  const UINT size = GetSystemWindowsDirectoryA(windows, MAX_PATH);
  ASSERT_TRUE(size > 0 && size < MAX_PATH);
  const std::string leaf = "quorvel_long_" + std::to_string(GetCurrentProcessId()) + ".txt";
  std::string climbs;
  while (climbs.size() < MAX_PATH) climbs += "x\\..\\";
  const std::string link = std::string(windows) + "\\Sysnative\\" + climbs + leaf;
  const std::wstring real = Wide(std::string(windows) + "\\Sysnative\\" + leaf);

  const OsStatus status = os_.CreateLink(link, world.base() + "\\org");
  const bool made = GetFileAttributesW(real.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (made) DeleteFileW(real.c_str());
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(made);
}

// Wine shows the Unix root as drive Z:, so its full device is there.
TEST_F(WindowsOsTest, AFullDeviceFailsTheWriteWithDiskFull) {
  const HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no Z:\\dev\\full (not Wine)";
  const Handle handle = reinterpret_cast<Handle>(full);
  EXPECT_EQ(os_.FileTypeOf(handle), FileType::kChar);
  EXPECT_EQ(os_.Write(handle, "x").error, static_cast<uint32_t>(ERROR_DISK_FULL));
  CloseHandle(full);
}

TEST_F(WindowsOsTest, ReportsAreConvertedToTheOemCodePage) {
  struct Row {
    UINT ansi, oem;
    std::string text, expected;
  };
  // clang-format off
  const Row rows[] = {
      {1252, 437, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {1252, 850, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {932, 932, "quorvel: \x95\x5C", "quorvel: \x95\x5C"},
  };
  // clang-format on
  bool checked = false;
  for (const Row& row : rows) {
    if (row.ansi != GetACP() || row.oem != GetOEMCP()) continue;
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    os_.ToOem(&text[0]);
    EXPECT_EQ(text, row.expected);
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "no row for code pages " << GetACP() << "/" << GetOEMCP();
}
// The route of these tests: no fault is raised under it, so nothing may
// reach its handler; one that does leaves the route taken for good, and the
// process ends.
class NothingRouted final : public OsExceptionHandler {
 public:
  [[noreturn]] void OnOsException(const OsException& exception) override {
    std::fprintf(stderr, "the route took exception %08X, which is no fault\n",
                 static_cast<unsigned>(exception.code()));
    std::fflush(stderr);
    ExitProcess(3);
  }
};

constexpr DWORD kPassedOn = 0xE0000001;  // a software exception, no fault

// A filter that lets the body go on after kPassedOn, and counts it.
int g_filtered = 0;
LONG WINAPI ContinueAfterPassedOn(EXCEPTION_POINTERS* pointers) {
  if (pointers->ExceptionRecord->ExceptionCode != kPassedOn) return EXCEPTION_CONTINUE_SEARCH;
  ++g_filtered;
  return EXCEPTION_CONTINUE_EXECUTION;
}

// An exception that is no fault, raised in the body, passes the route's
// frame on to the frames that called it, down to the system's filter; the
// body goes on where that filter says so. A route that cut the frames below
// it off, or took the exception, would end the process.
TEST_F(WindowsOsTest, ASoftwareExceptionPassesTheRouteOnToOlderFrames) {
  NothingRouted handler;
  g_filtered = 0;
  const LPTOP_LEVEL_EXCEPTION_FILTER outer = SetUnhandledExceptionFilter(ContinueAfterPassedOn);
  bool went_on = false;
  os_.RunRouted(
      handler,
      [](void* context) {
        RaiseException(kPassedOn, 0, 0, nullptr);
        *static_cast<bool*>(context) = true;
      },
      &went_on);
  SetUnhandledExceptionFilter(outer);
  EXPECT_EQ(g_filtered, 1);
  EXPECT_TRUE(went_on);
}

struct Thrown {};

// The route lets a C++ exception of the body through to the caller: its
// frame neither keeps it nor ends the process (as a noexcept one would).
TEST_F(WindowsOsTest, ACppExceptionOfTheBodyReachesTheCaller) {
  NothingRouted handler;
  bool caught = false;
  try {
    os_.RunRouted(
        handler, [](void*) { throw Thrown(); }, nullptr);
  } catch (const Thrown&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
}

#if defined(__i386__)
// The head of the thread's chain of exception registrations.
EXCEPTION_REGISTRATION_RECORD* ChainHead() {
  EXCEPTION_REGISTRATION_RECORD* head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

// The route is a record at the head of the chain whose next is the head
// from before, so that every older frame is still asked; once the body has
// returned or thrown, the head is what it was.
TEST_F(WindowsOsTest, TheRouteIsLinkedAtTheHeadOfTheWholeChain) {
  NothingRouted handler;
  struct Seen {
    EXCEPTION_REGISTRATION_RECORD *head, *next;
  } seen{nullptr, nullptr};
  EXCEPTION_REGISTRATION_RECORD* const before = ChainHead();
  os_.RunRouted(
      handler,
      [](void* context) {
        Seen& inside = *static_cast<Seen*>(context);
        inside.head = ChainHead();
        inside.next = inside.head->Next;
      },
      &seen);
  EXPECT_NE(seen.head, before);
  EXPECT_EQ(seen.next, before);
  EXPECT_EQ(ChainHead(), before) << "after the body returned";
  try {
    os_.RunRouted(
        handler, [](void*) { throw Thrown(); }, nullptr);
  } catch (const Thrown&) {
  }
  EXPECT_EQ(ChainHead(), before) << "after the body threw";
}
#elif defined(__x86_64__)
// What the system's unwinder finds from inside a body on its way to the
// function that ran the route: each frame's handler, asked while an
// exception is dispatched, and whether every frame had unwind information
// (a frame without any is taken for a leaf, and the walk goes astray when it
// is not one).
struct Walk {
  std::vector<void*> handlers;
  bool whole = true;
  bool reached = false;
};

__attribute__((noinline)) Walk WalkFromABodyOfTheRoute(Os& os) {
  NothingRouted handler;
  struct Call {
    void* caller;
    Walk walk;
  } call{reinterpret_cast<void*>(&WalkFromABodyOfTheRoute), Walk()};
  os.RunRouted(
      handler,
      [](void* context) {
        Call& routed = *static_cast<Call*>(context);
        CONTEXT frame;
        RtlCaptureContext(&frame);
        for (int depth = 0; depth < 16 && routed.walk.whole && !routed.walk.reached; ++depth) {
          DWORD64 base = 0;
          RUNTIME_FUNCTION* const function = RtlLookupFunctionEntry(frame.Rip, &base, nullptr);
          if (function == nullptr) {
            routed.walk.whole = false;
            break;
          }
          if (reinterpret_cast<void*>(base + function->BeginAddress) == routed.caller) {
            routed.walk.reached = true;
            break;
          }
          void* data = nullptr;
          DWORD64 established = 0;
          const PEXCEPTION_ROUTINE routine = RtlVirtualUnwind(
              UNW_FLAG_EHANDLER, base, frame.Rip, function, &frame, &data, &established, nullptr);
          if (routine != nullptr) routed.walk.handlers.push_back(reinterpret_cast<void*>(routine));
        }
      },
      &call);
  return call.walk;
}

// x64 Windows finds the route's handler in the function tables, by the
// frames' return addresses alone: between the body and the caller of the
// route, one frame names it (the others' are the C++ runtime's), and the
// walk goes on through it to the caller.
TEST_F(WindowsOsTest, TheUnwinderFindsTheRouteBetweenTheBodyAndItsCaller) {
  const Walk walk = WalkFromABodyOfTheRoute(os_);
  EXPECT_TRUE(walk.whole) << "a frame without unwind information";
  EXPECT_TRUE(walk.reached) << "the walk never reached the route's caller";
  EXPECT_EQ(std::count(walk.handlers.begin(), walk.handlers.end(),
                       reinterpret_cast<void*>(&quorvel_OnGuardedFault)),
            1);
}
#endif

}  // namespace
}  // namespace quorvel
