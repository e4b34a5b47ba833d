#!/bin/sh
# The test command: installs what is missing, builds with warnings as errors,
# runs every test inside a private network namespace, then builds and runs the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Any build error, failing test or sanitizer report makes it exit non-zero.
#   [KV_JOBS=N] sh scripts/test.sh
# KV_JOBS (default: the number of cores) is how many compilers run at a
# time. Tests mostly wait on their timers, so more of them run at a time:
# four times as many in the plain build, which takes about a ninth of a core
# per running test; twice as many under the sanitizers, whose tests take
# several times that, and whose timed tests were seen failing at four per
# core.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/jobs.sh

sh scripts/deps.sh

echo "=== format ==="
sh scripts/check-format.sh

# run_suite BUILD_DIR TESTS_PER_JOB [CMAKE_ARGS...]
run_suite() {
  dir=$1
  test_jobs=$((jobs * $2))
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  sh scripts/netns.sh ctest --test-dir "$dir" --output-on-failure -j "$test_jobs"
}

echo "=== plain build ==="
run_suite build/plain 4

echo "=== sanitizer build ==="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite build/sanitize 2 -DKV_SANITIZE=ON -DKV_BENCH=OFF -DKV_TOOLS=OFF
echo "=== all tests passed ==="
