#!/bin/sh
# Runs one fuzz target under libFuzzer for a while:
#   [KV_JOBS=N] sh scripts/fuzz.sh TARGET SECONDS
# KV_JOBS (default: the number of cores) is how many compilers build it.
# TARGET is a folder name of tests/fuzz/corpus (hidreport, tcpframe,
# discovery, dispatch, boot1, fwinfo, intelhex, settings). Installs clang and
# libFuzzer with apt-get when missing, builds the target in build/fuzz
# (KV_FUZZ=ON: libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer),
# and runs it inside the private network namespace on a scratch copy of its
# seed corpus and kept crash files. New crashes, leaks, UB reports and hangs
# land in the scratch folder's crashes/; the script says where and ends with
# the executions, the coverage and the corpus size.
set -eu
if [ "$#" -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/jobs.sh
if [ ! -d "tests/fuzz/corpus/$target" ]; then
  echo "no fuzz target '$target'; one of: $(ls tests/fuzz/corpus | tr '\n' ' ')" >&2
  exit 2
fi

sh scripts/deps.sh
# clang-14 is Debian 12's clang; libFuzzer and the sanitizer runtimes come
# with libclang-rt-14-dev.
missing=""
for p in clang-14 libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  $sudo apt-get install -y -q --no-install-recommends $missing
fi

launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKV_FUZZ=ON -DKV_BENCH=OFF $launcher >/dev/null
cmake --build build/fuzz -j "$jobs" --target "fuzz_$target"

scratch="$top/build/fuzz/runs/$target-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$scratch/corpus" "$scratch/crashes"
cp tests/fuzz/corpus/"$target"/* "$scratch/corpus/"
if [ -d "tests/fuzz/crashes/$target" ]; then
  cp tests/fuzz/crashes/"$target"/* "$scratch/corpus/" 2>/dev/null || true
fi
echo "fuzzing $target for $seconds s; new crash files go to $scratch/crashes/"

# Leaks are looked for after every input, where libFuzzer checks; the check at
# process exit is left out: Qt's offscreen platform keeps its screen, fonts
# and font engines to the end, and the suite's sanitizer run covers the
# program's own shutdown.
export ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=0:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
# A hang is an input that takes over 25 s; the window's links wait at most 10 s.
sh scripts/netns.sh "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 \
  -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$scratch/crashes/" "$scratch/corpus" \
  >"$scratch/fuzz.log" 2>&1 || status=$?

echo "=== $target: $seconds s (log: $scratch/fuzz.log) ==="
grep -E '^#[0-9]+.*(cov|ft):' "$scratch/fuzz.log" | tail -n 1 || true
grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
  "$scratch/fuzz.log" | awk '!seen[$0]++' || true
echo "corpus: $(ls "$scratch/corpus" | wc -l) files, $(du -sk "$scratch/corpus" | cut -f1) KB"
found=$(ls "$scratch/crashes" | wc -l)
echo "crash files: $found in $scratch/crashes/"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  grep -E 'ERROR:|runtime error:|check failed|Deadly|fatal:' "$scratch/fuzz.log" | head -n 5 || true
  exit 1
fi
