#!/usr/bin/env bash
# Installs what is missing, builds everything twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; prints the game code's
# instruction-start coverage at the end, and each step's time and each tree's ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Both trees take a few GB: a full disk shows in the log before the first compiler error.
df -h . "${TMPDIR:-/tmp}" || true

step_start=$SECONDS
step_done() {
  echo "== $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}
# ctest's lines end in the test's time: "... Passed   12.34 sec". (The last step reads all of its
# input: a reader that stopped early would end the script with sort's broken pipe.)
slowest_ten() {
  echo "== The ten slowest tests of $1"
  awk '/Test +#[0-9]+:/ && / sec$/ { print $(NF - 1), $4 }' "$2" | sort -rn | awk 'NR <= 10'
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
step_done "Optimised tree built"
# The optimised tree's tests run while the sanitizer tree builds (the longest of them, the
# snapshot fuzzer, keeps one core for a fixed time); their log is printed once both are done.
release_log=$(mktemp)
asan_log=$(mktemp)
(
  status=0
  ctest --test-dir build --output-on-failure -j "$jobs" || status=$?
  echo "== Optimised tree's tests ran in $((SECONDS - step_start)) s"
  exit "$status"
) >"$release_log" 2>&1 &
release_pid=$!
trap 'kill "$release_pid" 2>/dev/null || true; rm -f "$release_log" "$asan_log"' EXIT
# The sanitizer tree also records which instruction starts of the game code the tests run.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMBRO_SANITIZE=ON -DTAMBRO_GAME_COVERAGE=ON
cmake --build build-asan -j "$jobs"
step_done "Sanitizer tree built (beside the optimised tree's tests)"
du -sh build build-asan || true
release_status=0
wait "$release_pid" || release_status=$?
step_done "Waited for the optimised tree's tests"
cat "$release_log"
slowest_ten "the optimised tree" "$release_log"
if [ "$release_status" -ne 0 ]; then
  echo "== The optimised tree's tests failed (status $release_status)"
  exit "$release_status"
fi
# The report is printed in the log also when a test fails; the run still ends with ctest's status.
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" 2>&1 | tee "$asan_log" || status=$?
step_done "Sanitizer tree's tests ran"
slowest_ten "the sanitizer tree" "$asan_log"
echo "== Instruction-start coverage of the game code (build-asan/game-coverage/report.txt)"
cat build-asan/game-coverage/report.txt || status=1
echo "== In all: ${SECONDS} s"
exit "$status"
