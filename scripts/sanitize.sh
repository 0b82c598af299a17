#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole test suite there; any report fails the run.
#   bash scripts/sanitize.sh            configure when needed, build, run every test
# ZENTRASK_ASAN_BUILD_DIR overrides the build folder.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${ZENTRASK_ASAN_BUILD_DIR:-build-asan}"

# Configured every time (a second when nothing changed), so module folders added since the
# last run are built too.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRASK_SANITIZE=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

# abort_on_error / halt_on_error: a finding ends the test with a failure, not a log line.
# Leak checking stays on: Qt 6 on the offscreen platform reports no leaks at exit, so no
# suppressions file is needed. strict_string_checks and detect_stack_use_after_return catch
# the view and buffer mistakes that byte-string code is prone to.
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
