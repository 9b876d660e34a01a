// The text rules on names of 64, 128 and 259 bytes, single-byte and
// double-byte, so that the growth of each rule with the name's length shows
// in one run: a rule linear in the length takes about four times as long at
// 259 bytes as at 64, a quadratic one about sixteen times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/link_names.h"
#include "names/code_page.h"
#include "names/file_name_rules.h"
#include "platform/os.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

// The code pages the names are read in.
enum class Page { kSingleByte, kCp932, kLeadBackslash };

CodePage Make(Page page) {
  // The third set also makes the backslash a lead value, which no Windows
  // code page does but a test may set, and which makes every backslash a
  // trail-byte test over the whole run.
  static const uint8_t kBackslash[12] = {0x5C, 0x5C, 0x81, 0x9F, 0xE0, 0xFC};
  switch (page) {
    case Page::kSingleByte: return CodePage();
    case Page::kCp932: return CodePage::Cp932();
    case Page::kLeadBackslash: return CodePage::FromLeadByteBounds(true, kBackslash);
  }
  return CodePage();
}

// Names of exactly `length` bytes.
struct NameShape {
  const char* label;
  Page page;
  std::string (*make)(std::size_t length);
};

// "Z:\dir\dir\...\name.txt": short elements, the delimiter near the end.
std::string Typical(std::size_t length) {
  std::string name = "Z:\\";
  while (name.size() + 4 + 8 <= length) name += "dir\\";
  name += std::string(length - name.size() - 4, 'n');
  return name + ".txt";
}

// No delimiter at all: every search runs to the start.
std::string NoDelimiter(std::size_t length) { return std::string(length, 'a'); }

// "Z:\" and then 表 (0x95 0x5C) throughout: every 0x5C is a trail byte.
std::string TrailBackslashes(std::size_t length) {
  std::string name = "Z:\\";
  while (name.size() + 2 <= length) name += "\x95\x5C";
  if (name.size() < length) name += 'x';
  return name;
}

// "Z:\", one run of lead values of odd length, and a 0x5C at the end: the
// trail-byte test looks back over the whole run, finds the 0x5C a trail byte,
// and the search goes on over the run to the start.
std::string LeadRun(std::size_t length) {
  const std::size_t run = length % 2 == 1 ? length - 4 : length - 5;
  return "Z:\\" + std::string(length - 4 - run, 'x') + std::string(run, '\x95') + "\x5C";
}

// Nothing but backslashes, themselves lead values, after one or two other
// bytes chosen so that each backslash from the end is a trail byte.
std::string BackslashRun(std::size_t length) {
  const std::size_t head = length % 2 == 0 ? 2 : 1;
  return std::string(head, 'a') + std::string(length - head, '\\');
}

// clang-format off
const NameShape kShapes[] = {
    {"single/typical", Page::kSingleByte, Typical},
    {"single/no_delimiter", Page::kSingleByte, NoDelimiter},
    {"cp932/typical", Page::kCp932, Typical},
    {"cp932/trail_backslashes", Page::kCp932, TrailBackslashes},
    {"cp932/lead_run", Page::kCp932, LeadRun},
    {"lead_backslash/backslash_run", Page::kLeadBackslash, BackslashRun},
};
// clang-format on

constexpr std::size_t kLengths[] = {64, 128, 259};

// The fake Os, with a lookup that says "a file" for the first `taken` names
// of each search and nothing else: the search then costs only its own text
// work, not the fake's map.
class TakenCandidates final : public FakeOs {
 public:
  explicit TakenCandidates(int taken) : taken_(taken) {}
  void NewSearch() { asked_ = 0; }

  LookupAnswer Lookup(std::string_view) override {
    return {asked_++ < taken_ ? NameKind::kFile : NameKind::kMissing, {}};
  }

 private:
  int taken_;
  int asked_ = 0;
};

void RegisterAll() {
  for (const NameShape& shape : kShapes) {
    for (std::size_t length : kLengths) {
      const std::string name = shape.make(length);
      const std::string suffix = std::string(shape.label) + "/" + std::to_string(length);
      const CodePage page = Make(shape.page);

      benchmark::RegisterBenchmark(
          ("RightmostDelimiter/" + suffix).c_str(), [name, page](benchmark::State& state) {
            for (auto _ : state) {
              benchmark::DoNotOptimize(RightmostDelimiter(kExtensionDelimiters, name, page));
            }
          });
      benchmark::RegisterBenchmark(("DirectoryPart/" + suffix).c_str(),
                                   [name, page](benchmark::State& state) {
                                     for (auto _ : state) {
                                       benchmark::DoNotOptimize(DirectoryPart(name, page));
                                     }
                                   });
      // The whole derivation with the first candidate free: the pieces are
      // cut from the name once and one candidate is built.
      benchmark::RegisterBenchmark(
          ("DefaultLinkName/" + suffix).c_str(), [name, page](benchmark::State& state) {
            TakenCandidates os(0);
            for (auto _ : state) {
              os.NewSearch();
              benchmark::DoNotOptimize(MakeDefaultLinkName(os, name, page));
            }
          });
      // 1,000 taken candidates: the cost of each further candidate, which
      // rebuilds only the digits and the extension.
      benchmark::RegisterBenchmark(
          ("DefaultLinkName1000Taken/" + suffix).c_str(), [name, page](benchmark::State& state) {
            TakenCandidates os(1000);
            for (auto _ : state) {
              os.NewSearch();
              benchmark::DoNotOptimize(MakeDefaultLinkName(os, name, page));
            }
            state.counters["candidates"] = 1001;
          });
    }
  }
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quorvel::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
