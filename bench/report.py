#!/usr/bin/env python3
"""The table of bench/run.sh, from the raw figures it keeps in
bench/results: facts.txt (key=value lines), json/NAME/*.json (hyperfine
exports, one per round), micro.json (Google Benchmark, median aggregates)
and strace-file.txt (strace -c of one run). The table holds every figure
there is and nothing else; run.sh writes it to bench/RESULTS.md.

    report.py bench/results > bench/RESULTS.md
"""
import json
import pathlib
import statistics
import sys

work = pathlib.Path(sys.argv[1])
facts = {}
for line in (work / "facts.txt").read_text().splitlines():
    key, _, value = line.partition("=")
    facts[key] = value

# The goals.
ONE_LINK_RATIO = 0.8
ONE_LINK_CALLS = 25
SEARCH_RATIO = 1.3
# quorvel's marginal cost per candidate over the floor's, from 10,000 to
# 100,000 against the same from 1,000 to 10,000: a search that adds no
# growth of its own to its stat calls keeps it within this band.
LINEAR_BAND = (0.7, 1.4)


def timings(name):
    """Every timing of both commands of one comparison, by command."""
    times = {}
    for path in sorted((work / "json" / name).glob("*.json")):
        for result in json.loads(path.read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    a, b = facts[f"cmd_{name}_a"], facts[f"cmd_{name}_b"]
    return times[a], times[b]


def rounds(name):
    return len(list((work / "json" / name).glob("*.json")))


def ms(seconds):
    return f"{seconds * 1e3:.3f} ms"


def us(seconds):
    return f"{seconds * 1e6:.3f} µs"


def verdict(ok):
    return "met" if ok else "**not met**"


goals = []
out = []
w = out.append

w("# quorvel benchmarks")
w("")
w("Written by bench/run.sh (bench/report.py, from the figures in bench/results); "
  "run it again for new ones.")
w("")
w(f"Measured at commit {facts['commit']} ({facts['tree']}), {facts['date']}, on a machine with {facts['nproc']} cores (nproc) "
  f"({facts['cpu']}), Linux {facts['kernel']}, files on {facts['filesystem']}; "
  f"load average when the run began: {facts['load']}. {facts['hyperfine']}; {facts['ln']}.")
w("")
w("Each comparison interleaves its two commands: several hyperfine runs, each timing "
  "a few runs of both commands, with the first command alternating from run to run. "
  "Every timing starts from the same state (hyperfine `--prepare` removes the link). "
  "Times are medians over all timings of a command; a ratio is quorvel's median over "
  "the other's.")
w("")

w("## Binaries")
w("")
w("| Binary | Bytes |")
w("|---|---:|")
w(f"| quorvel, native (static, as built) | {int(facts['tool_bytes']):,} |")
w(f"| quorvel, native, stripped | {int(facts['tool_stripped_bytes']):,} |")
if "exe_bytes" in facts:
    w(f"| quorvel.exe, i686 Windows (static, stripped) | {int(facts['exe_bytes']):,} |")
else:
    w(f"| quorvel.exe | not built: {facts.get('wine_missing', 'unknown')} |")
w(f"| GNU ln, for comparison (dynamic; the C library not counted) | {int(facts['ln_bytes']):,} |")
w("")

w("## 1. One link, whole process: `quorvel a.txt b.txt` against `ln a.txt b.txt`")
w("")
tool, ln = timings("one")
t_tool, t_ln = statistics.median(tool), statistics.median(ln)
ratio = t_tool / t_ln
calls = int(facts["calls_file"])
w("| | quorvel | ln | quorvel / ln | Goal |")
w("|---|---:|---:|---:|---|")
w(f"| median wall time ({len(tool)} and {len(ln)} timings, {rounds('one')} rounds) | "
  f"{ms(t_tool)} | {ms(t_ln)} | {ratio:.2f} | ≤ {ONE_LINK_RATIO}: {verdict(ratio <= ONE_LINK_RATIO)} |")
w(f"| system calls of one run (strace -f -c), standard output to a file | {calls} | "
  f"{facts['calls_ln']} | {calls / int(facts['calls_ln']):.2f} | "
  f"≤ {ONE_LINK_CALLS}: {verdict(calls <= ONE_LINK_CALLS)} |")
w(f"| the same, standard output to /dev/null (a character device) | {facts['calls_null']} | "
  f"{facts['calls_ln']} | | |")
w(f"| the same, standard output to a pipe | {facts['calls_pipe']} | {facts['calls_ln']} | | |")
w(f"| peak memory (maximum resident set, /usr/bin/time, median of 5) | "
  f"{facts['rss_tool']} KiB | {facts['rss_ln']} KiB | "
  f"{int(facts['rss_tool']) / int(facts['rss_ln']):.2f} | |")
w("")
w("hyperfine hands both commands /dev/null as standard output, so the timed quorvel "
  "runs write out at every line end, as on a console.")
w("")
w("The system calls of that run, standard output to a file (strace -f -c; the "
  "exit_group that ends the process is not counted):")
w("")
w("| System call | Calls |")
w("|---|---:|")
strace_lines = (work / "strace-file.txt").read_text().splitlines()
rules = [i for i, line in enumerate(strace_lines) if line.startswith("------")]
for line in strace_lines[rules[0] + 1:rules[1]]:
    parts = line.split()
    w(f"| {parts[-1]} | {parts[3]} |")
w("")
goals.append(("One link: median wall time ≤ 0.8 of ln's", f"{ratio:.2f}", ratio <= ONE_LINK_RATIO))
goals.append(("One link: ≤ 25 system calls (standard output to a file)", str(calls),
              calls <= ONE_LINK_CALLS))

w("## 2. Default-name search: `quorvel a.txt` with N taken candidates against the floor")
w("")
w("The floor (bench/stat_floor.c, linked statically like the tool) makes the same N+1 "
  "stat calls on the same names and nothing else; quorvel's time also holds its "
  "start-up, the two existence checks, the link and the report.")
w("")
w("| N taken | quorvel | floor | quorvel / floor | quorvel per candidate | floor per candidate "
  "| same names as the floor | Goal ≤ 1.3 |")
w("|---:|---:|---:|---:|---:|---:|---|---|")
medians = {}
for n in (1000, 10000, 100000):
    tool, floor = timings(f"search{n}")
    t_tool, t_floor = statistics.median(tool), statistics.median(floor)
    medians[n] = (t_tool, t_floor)
    ratio = t_tool / t_floor
    same = facts[f"same_names_{n}"]
    w(f"| {n:,} | {ms(t_tool)} | {ms(t_floor)} | {ratio:.2f} | {us(t_tool / (n + 1))} | "
      f"{us(t_floor / (n + 1))} | {same} | {verdict(ratio <= SEARCH_RATIO)} |")
    goals.append((f"Search, N = {n:,}: within 1.3 of the floor", f"{ratio:.2f}",
                  ratio <= SEARCH_RATIO))
w("")
w("Growth: the marginal cost of one more candidate, between two N.")
w("")
w("| From N to N | quorvel per candidate | floor per candidate | quorvel / floor |")
w("|---|---:|---:|---:|")
relative = []
for low, high in ((1000, 10000), (10000, 100000)):
    s_tool = (medians[high][0] - medians[low][0]) / (high - low)
    s_floor = (medians[high][1] - medians[low][1]) / (high - low)
    relative.append(s_tool / s_floor)
    w(f"| {low:,} to {high:,} | {us(s_tool)} | {us(s_floor)} | {s_tool / s_floor:.2f} |")
growth = relative[1] / relative[0]
linear = LINEAR_BAND[0] <= growth <= LINEAR_BAND[1]
w("")
w("The cost of one stat call moves with the machine's load and the directory's size, "
  "and the floor's moves with it; quorvel is linear when its marginal cost keeps the "
  f"same ratio to the floor's. From 10,000 to 100,000 that ratio is {growth:.2f} times "
  f"what it is from 1,000 to 10,000 (linear: between {LINEAR_BAND[0]} and "
  f"{LINEAR_BAND[1]}).")
w("")
goals.append(("Search: linear in N (marginal cost over the floor's, 10k-100k against 1k-10k)",
              f"{growth:.2f}", linear))

w("## 3. Under Wine: `quorvel.exe a.txt b.txt` against Wine's own cmd")
w("")
if "cmd_wine_a" in facts:
    tool, peer = timings("wine")
    t_tool, t_peer = statistics.median(tool), statistics.median(peer)
    peer_name = facts["cmd_wine_b"].replace("wine ", "", 1)
    w(f"| | quorvel.exe | `{peer_name}` | quorvel.exe / peer |")
    w("|---|---:|---:|---:|")
    w(f"| median wall time ({len(tool)} and {len(peer)} timings, {rounds('wine')} rounds) | "
      f"{ms(t_tool)} | {ms(t_peer)} | {t_tool / t_peer:.2f} |")
    w("")
    w("Both are started by `wine` with one wineserver kept running for the whole comparison.")
    if "wine_note" in facts:
        w("")
        w(facts["wine_note"] + ".")
else:
    w(f"Left out: {facts.get('wine_missing', 'unknown reason')}.")
w("")

w("## 3b. Under Wine, 64-bit: `quorvel.exe a.txt b.txt` against an empty program")
w("")
if "cmd_wine64_a" in facts:
    tool, floor64 = timings("wine64")
    t_tool, t_floor = statistics.median(tool), statistics.median(floor64)
    w("| | quorvel.exe (x86-64) | an empty x86-64 program | quorvel.exe / empty |")
    w("|---|---:|---:|---:|")
    w(f"| median wall time ({len(tool)} and {len(floor64)} timings, {rounds('wine64')} rounds) | "
      f"{ms(t_tool)} | {ms(t_floor)} | {t_tool / t_floor:.2f} |")
    w(f"| size | {facts['exe64_bytes']} bytes | {facts['empty64_bytes']} bytes | |")
    w("")
    w("The empty program is `bench/empty_program.c`, built by the same MinGW-w64 toolchain, "
      "static and stripped; both run in one 64-bit prefix with one wineserver kept running. "
      "What is left over the empty program is the tool's own work: the link, its report and "
      "loading its larger image.")
else:
    w(f"Left out: {facts.get('wine_missing', 'unknown reason')}.")
w("")

w("## 4. Text rules (Google Benchmark, CPU ns per call, median of 9 repetitions "
  "in random order)")
w("")
w("Names of 64, 128 and 259 bytes. Growth is the time at 259 bytes over the time at 64: "
  "about 1 for work that does not depend on the length, about 4 for linear work, about "
  "16 for quadratic. cp932 reads the name with lead bytes 81-9F and E0-FC; "
  "lead_backslash also makes the backslash a lead value (no Windows code page does; "
  "a test may), so every backslash needs a trail-byte test over a run as long as the name.")
w("")
micro = {}
for bench in json.loads((work / "micro.json").read_text())["benchmarks"]:
    if bench.get("aggregate_name") != "median":
        continue
    rule, page, shape, length = bench["run_name"].split("/")
    time = bench["cpu_time"]
    if rule == "DefaultLinkName1000Taken":
        time /= 1001
    micro[(rule, f"{page}/{shape}", int(length))] = time
labels = {
    "RightmostDelimiter": "RightmostDelimiter (dot, backslash, colon)",
    "DirectoryPart": "DirectoryPart",
    "DefaultLinkName": "MakeDefaultLinkName, first candidate free (cut the pieces, build one)",
    "DefaultLinkName1000Taken": "MakeDefaultLinkName, per candidate with 1,000 taken",
}
worst_growth = 0.0
w("| Rule | Name | 64 bytes | 128 bytes | 259 bytes | Growth 64 → 259 |")
w("|---|---|---:|---:|---:|---:|")
for rule, label in labels.items():
    for shape in dict.fromkeys(s for (r, s, _) in micro if r == rule):
        t = [micro[(rule, shape, n)] for n in (64, 128, 259)]
        g = t[2] / t[0]
        worst_growth = max(worst_growth, g)
        w(f"| {label} | {shape} | {t[0]:.1f} | {t[1]:.1f} | {t[2]:.1f} | {g:.2f} |")
w("")
goals.append(("Text rules: none quadratic (growth 64 → 259 well under 16)",
              f"worst {worst_growth:.2f}", worst_growth < 8))

w("## Goals")
w("")
w("| Goal | Measured | |")
w("|---|---:|---|")
for goal, measured, ok in goals:
    w(f"| {goal} | {measured} | {verdict(ok)} |")

print("\n".join(out))
