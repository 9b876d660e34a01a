#!/usr/bin/env bash
# The benchmarks, in one run: the tool against GNU ln, its default-name
# search against the floor of the same stat calls, the Windows build under
# Wine against Wine's own cmd, and the text rules. Keeps the raw figures in
# bench/results/ and writes their table (bench/report.py's, with the commit
# measured) to bench/RESULTS.md and standard output.
#
#   bash bench/run.sh
#
# BENCH_OUT=DIR writes results/ and RESULTS.md there instead; BENCH_QUICK=1
# takes fewer samples (a smoke run); BENCH_TMPDIR picks the file system the
# files are made on (default: TMPDIR, else /tmp). Needs root only to install
# what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
out_dir=${BENCH_OUT:-$root/bench}
quick=${BENCH_QUICK:-0}

say() { echo "== $*" >&2; }

# --- What the runs need, installed as CI installs what the suites need.
need=()
for tool in cmake make g++ gcc python3 hyperfine strace; do
  command -v "$tool" >/dev/null || need+=("$tool")
done
[[ -x /usr/bin/time ]] || need+=(time)
[[ -f /usr/include/benchmark/benchmark.h ]] || need+=(libbenchmark-dev)
wine_need=()
command -v wine >/dev/null || wine_need+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || wine_need+=(wine32:i386)
command -v i686-w64-mingw32-g++ >/dev/null || wine_need+=(g++-mingw-w64-i686)
command -v wine64 >/dev/null || [[ -x /usr/lib/wine/wine64 ]] || wine_need+=(wine64)
command -v x86_64-w64-mingw32-gcc >/dev/null || wine_need+=(g++-mingw-w64-x86-64)

wine_missing=""
if ((${#need[@]} + ${#wine_need[@]})); then
  if [[ $(id -u) != 0 ]]; then
    ((${#need[@]} == 0)) || { echo "bench: missing ${need[*]}; run as root to install" >&2; exit 2; }
    wine_missing="not installed (${wine_need[*]}), and not root to install it"
  else
    source packaging/apt.sh
    # Before the one `apt-get update` that install_missing makes.
    if ((${#wine_need[@]})); then dpkg --add-architecture i386; fi
    # Its "installing" line is for people: standard output is the table's.
    install_missing --no-install-recommends "${need[@]}" >&2
    if ((${#wine_need[@]})); then
      install_missing --no-install-recommends "${wine_need[@]}" >&2 ||
        wine_missing="could not be installed (${wine_need[*]})"
    fi
  fi
fi

# --- Builds, each in its own tree.
say "building (preset bench)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" >/dev/null
tool=$root/build/bench/quorvel
floor=$root/build/bench/bench/quorvel_stat_floor
micro=$root/build/bench/bench/quorvel_text_rules_bench
exe=""
exe64=""
empty64=""
if [[ -z $wine_missing ]]; then
  say "building (preset bench-win32)"
  if cmake --preset bench-win32 >/dev/null && cmake --build --preset bench-win32 -j "$jobs" >/dev/null; then
    exe=$root/build/bench-win32/quorvel.exe
  else
    wine_missing="the Windows build failed"
  fi
  say "building (preset bench-win64, and an empty program of the same toolchain)"
  if cmake --preset bench-win64 >/dev/null && cmake --build --preset bench-win64 -j "$jobs" >/dev/null &&
    x86_64-w64-mingw32-gcc -Os -s -static -o "$root/build/bench-win64/empty_program.exe" \
      "$root/bench/empty_program.c"; then
    exe64=$root/build/bench-win64/quorvel.exe
    empty64=$root/build/bench-win64/empty_program.exe
  else
    wine_missing="the 64-bit Windows build failed"
  fi
fi

base=${BENCH_TMPDIR:-${TMPDIR:-/tmp}}
work=$(mktemp -d "$base/quorvel-bench.XXXXXX")
work=$(cd "$work" && pwd -P)
facts=$work/facts.txt
# The prefix and its server are wine-prefix.sh's; the runs below call wine
# themselves, in the same environment.
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_prefix=$root/tests/win32/wine-prefix.sh
cleanup() {
  "$wine_prefix" stop "$WINEPREFIX"
  rm -rf "$work"
}
trap cleanup EXIT

fact() { printf '%s=%s\n' "$1" "$2" >>"$facts"; }
fact date "$(date -u '+%Y-%m-%d %H:%M UTC')"
fact commit "$(git -C "$root" rev-parse HEAD)"
# Whether what was measured is the commit: the tree's changes, outside the
# output itself.
changes=$(git -C "$root" status --porcelain -- . ':!bench/results' ':!bench/RESULTS.md')
fact tree "$(if [[ -z $changes ]]; then echo clean; else echo 'with uncommitted changes'; fi)"
fact nproc "$(nproc)"
fact cpu "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
fact kernel "$(uname -r)"
fact filesystem "$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")"
fact load "$(cut -d' ' -f1-3 /proc/loadavg)"
fact hyperfine "$(hyperfine --version)"
fact ln "$(ln --version | head -1)"
fact tool_bytes "$(stat -c %s "$tool")"
strip -o "$work/quorvel.stripped" "$tool"
fact tool_stripped_bytes "$(stat -c %s "$work/quorvel.stripped")"
fact ln_bytes "$(stat -c %s "$(command -v ln)")"
if [[ -n $exe ]]; then fact exe_bytes "$(stat -c %s "$exe")"; fi
if [[ -n $exe64 ]]; then fact exe64_bytes "$(stat -c %s "$exe64")"; fi

# compare NAME ROUNDS RUNS PREPARE A B: ROUNDS hyperfine runs of RUNS timings
# of each command, A first in odd rounds and B first in even ones, so that
# both commands see the machine over the same stretch of time. Every timing
# starts from the state PREPARE makes; a command that fails stops the run.
compare() {
  local name=$1 rounds=$2 runs=$3 prepare=$4 a=$5 b=$6 r first second
  if ((quick)); then rounds=$(((rounds + 3) / 4)); fi
  mkdir -p "$work/json/$name"
  for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then first=$a second=$b; else first=$b second=$a; fi
    # Outlier warnings are expected on a busy machine: the medians and the
    # interleaving are there for that. A failing command is reported.
    if ! hyperfine -N --style none --warmup 1 --runs "$runs" --prepare "$prepare" \
      --export-json "$work/json/$name/$r.json" "$first" "$second" >/dev/null 2>"$work/hyperfine.err"; then
      cat "$work/hyperfine.err" >&2
      exit 1
    fi
  done
  fact "cmd_${name}_a" "$a"
  fact "cmd_${name}_b" "$b"
}

# strace_calls FILE: the total count of system calls in strace -c's summary.
strace_calls() { awk '$NF == "total" { print $4 }' "$1"; }

# --- 1. One link, whole process, against GNU ln on the same file system.
say "1. one link: quorvel against ln"
mkdir "$work/one"
cd "$work/one"
echo data >a.txt
compare one 30 10 "rm -f b.txt" "$(printf %q "$tool") a.txt b.txt" "ln a.txt b.txt"
rm -f b.txt
strace -f -c -o "$work/strace-file.txt" "$tool" a.txt b.txt >"$work/stdout.txt"
rm -f b.txt
strace -f -c -o "$work/strace-null.txt" "$tool" a.txt b.txt >/dev/null
rm -f b.txt
strace -f -c -o "$work/strace-pipe.txt" "$tool" a.txt b.txt | cat >/dev/null
rm -f b.txt
strace -f -c -o "$work/strace-ln.txt" ln a.txt b.txt
rm -f b.txt
fact calls_file "$(strace_calls "$work/strace-file.txt")"
fact calls_null "$(strace_calls "$work/strace-null.txt")"
fact calls_pipe "$(strace_calls "$work/strace-pipe.txt")"
fact calls_ln "$(strace_calls "$work/strace-ln.txt")"
for program in tool ln; do
  rss=()
  for _ in 1 2 3 4 5; do
    if [[ $program == tool ]]; then
      /usr/bin/time -f %M -o "$work/rss.txt" "$tool" a.txt b.txt >/dev/null
    else
      /usr/bin/time -f %M -o "$work/rss.txt" ln a.txt b.txt
    fi
    rm -f b.txt
    rss+=("$(tail -1 "$work/rss.txt")")
  done
  fact "rss_$program" "$(printf '%s\n' "${rss[@]}" | sort -n | sed -n 3p)"
done

# --- 2. The default-name search against the floor of its stat calls.
for n in 1000 10000 100000; do
  say "2. default-name search, $n taken candidates"
  dir=$work/search$n
  mkdir "$dir"
  cd "$dir"
  echo data >a.txt
  seq -f 'a_HardLink%.0f.txt' 1 "$n" | xargs touch
  free=a_HardLink$((n + 1)).txt
  # The tool's queries are the floor's: the same names, in the same order.
  strace -s 4096 -e trace=stat,newfstatat -o "$work/names-tool.txt" "$tool" a.txt >/dev/null
  rm -f "$free"
  strace -s 4096 -e trace=stat,newfstatat -o "$work/names-floor.txt" "$floor" "$dir/a_HardLink" .txt $((n + 1))
  grep -o '"/[^"]*"' "$work/names-tool.txt" | head -n $((n + 1)) >"$work/names-tool.list"
  grep -o '"/[^"]*"' "$work/names-floor.txt" >"$work/names-floor.list"
  if cmp -s "$work/names-tool.list" "$work/names-floor.list"; then same=yes; else same=no; fi
  fact "same_names_$n" "$same"
  case $n in
    1000) rounds=10 runs=10 ;;
    10000) rounds=10 runs=4 ;;
    *) rounds=8 runs=2 ;;
  esac
  compare "search$n" "$rounds" "$runs" "rm -f $free" "$(printf %q "$tool") a.txt" \
    "$(printf %q "$floor") $(printf %q "$dir/a_HardLink") .txt $((n + 1))"
  cd "$work"
  rm -rf "$dir"
done

# --- 3. The Windows build under Wine against Wine's own cmd.
if [[ -z $wine_missing ]]; then
  say "3. under Wine: quorvel.exe against cmd /c mklink /H"
  "$wine_prefix" start "$WINEPREFIX"  # one server for every run, as a user's session has
  mkdir "$work/wine"
  cd "$work/wine"
  echo data >a.txt
  peer=""
  if wine cmd /c mklink /H b.txt a.txt >/dev/null 2>&1 && [[ $(stat -c %h a.txt) == 2 ]]; then
    peer="wine cmd /c mklink /H b.txt a.txt"
  else
    rm -f b.txt
    fact wine_note "Wine's cmd refused mklink /H; compared with fsutil hardlink create"
    if wine fsutil hardlink create b.txt a.txt >/dev/null 2>&1 && [[ $(stat -c %h a.txt) == 2 ]]; then
      peer="wine fsutil hardlink create b.txt a.txt"
    else
      wine_missing="neither Wine's cmd /c mklink /H nor fsutil hardlink create made the link"
    fi
  fi
  rm -f b.txt
  if [[ -n $peer ]]; then
    wine "$exe" a.txt b.txt >/dev/null
    [[ $(stat -c %h a.txt) == 2 ]] || { echo "bench: quorvel.exe made no link" >&2; exit 1; }
    rm -f b.txt
    compare wine 10 3 "rm -f b.txt" "wine $(printf %q "$exe") a.txt b.txt" "$peer"
  fi
  cd "$work"
  "$wine_prefix" stop "$WINEPREFIX"
fi
# --- 3b. The 64-bit build under Wine against the floor of any 64-bit
# program there: one of the same toolchain that does nothing, in a 64-bit
# prefix of its own.
if [[ -z $wine_missing && -n $exe64 ]]; then
  say "3b. under Wine, 64-bit: quorvel.exe against an empty program"
  prefix32=$WINEPREFIX
  export WINEPREFIX=$work/wineprefix64
  "$wine_prefix" start --arch win64 "$WINEPREFIX"
  mkdir "$work/wine64"
  cd "$work/wine64"
  echo data >a.txt
  wine "$exe64" a.txt b.txt >/dev/null
  [[ $(stat -c %h a.txt) == 2 ]] || { echo "bench: the 64-bit quorvel.exe made no link" >&2; exit 1; }
  rm -f b.txt
  compare wine64 10 3 "rm -f b.txt" "wine $(printf %q "$exe64") a.txt b.txt" \
    "wine $(printf %q "$empty64")"
  fact empty64_bytes "$(stat -c %s "$empty64")"
  "$wine_prefix" stop "$WINEPREFIX"
  export WINEPREFIX=$prefix32
  cd "$work"
fi
if [[ -n $wine_missing ]]; then fact wine_missing "$wine_missing"; fi

# --- 4. The text rules.
say "4. text rules (Google Benchmark)"
# Repetitions of all the benchmarks in random order, so that a busy spell of
# the machine does not fall on one name length.
if ((quick)); then min_time=0.01; else min_time=0.05; fi
"$micro" --benchmark_min_time=$min_time --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/micro.json" \
  --benchmark_out_format=json >/dev/null 2>"$work/micro.err" || { cat "$work/micro.err" >&2; exit 1; }

# The raw figures stay beside the table, which bench/report.py makes from
# them alone: `report.py bench/results` prints it again.
raw=$out_dir/results
rm -rf "$raw"
mkdir -p "$raw"
cp -r "$work/json" "$work/facts.txt" "$work/micro.json" "$work/strace-file.txt" "$raw/"
python3 "$root/bench/report.py" "$raw" >"$out_dir/RESULTS.md"
cat "$out_dir/RESULTS.md"
say "written to $out_dir/RESULTS.md and $raw/"
