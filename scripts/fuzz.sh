#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (the "fuzz" CMake preset: clang, no Qt) in build-fuzz/
# and runs each one in turn.
#   bash scripts/fuzz.sh            a few seconds per target (CI)
#   bash scripts/fuzz.sh 600        ten minutes per target
# The corpus each run finds is kept in build-fuzz/corpus/NAME and grows from run to run; an
# input that breaks an invariant is written to build-fuzz/crashes/ and fails the script.
# Needs the Debian packages clang and libclang-rt-14-dev.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds="${1:-5}"
build_dir="${ZENTRASK_FUZZ_BUILD_DIR:-build-fuzz}"

# Configured every time, so targets added since the last run are built too.
cmake --preset fuzz -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target zentrask_fuzzers --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# The INI target writes a scratch file for every input: keep its syncs in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$build_dir/crashes"
total=0
failed=0
while read -r name; do
    [ -n "$name" ] || continue
    corpus="$build_dir/corpus/$name"
    mkdir -p "$corpus"
    log="$build_dir/$name.log"
    if ! "$build_dir/$name" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/crashes/$name-" \
        "$corpus" >"$log" 2>&1; then
        grep -E -m 5 'invariant broken|ERROR|runtime error|SUMMARY' "$log" >&2 || tail -n 20 "$log" >&2
        echo "fuzz: $name FAILED (log $log, input in $build_dir/crashes/)" >&2
        failed=$((failed + 1))
        continue
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    total=$((total + ${runs:-0}))
    echo "fuzz: $name ok, ${runs:-0} inputs in ${seconds}s, corpus $(ls "$corpus" | wc -l) files"
done <"$build_dir/fuzzers.txt"
if [ "$failed" -gt 0 ]; then
    echo "fuzz: $failed targets FAILED, $total inputs" >&2
    exit 1
fi
echo "fuzz: all targets ok, $total inputs"
