#!/usr/bin/env bash
# Times the main window's listing and Find All against zentrask-batch find -j1 over the same
# files, side by side, page cache warm, and prints medians and ratios:
#   listing   the window lists a tree of 100,000 files (Include Subdirectories), against the
#             batch program searching every one of them
#   Find All  the window's Find All over 20,000 listed files (its run less its listing alone),
#             against the batch program searching them
# The window runs under Xvfb (its own display), so that its painting is timed too; set
# ZENTRASK_BENCH_QPA=offscreen to time it without an X server.
#   bash bench/window/run.sh                 data in a fresh scratch folder, removed afterwards
#   ZENTRASK_BENCH_DIR=DIR bash bench/window/run.sh   data kept in DIR (generated once)
# Needs about 800 MB of free space and 120,000 inodes.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD

source "$root/bench/tools.sh"
require_tools hyperfine:hyperfine Xvfb:xvfb

build_dir="${ZENTRASK_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target zentrask-batch window_bench >/dev/null
batch="$build_dir/src/cli/zentrask-batch"
window="$build_dir/bench/window/window_bench"

if [ -n "${ZENTRASK_BENCH_DIR:-}" ]; then
    scratch="$ZENTRASK_BENCH_DIR"
    mkdir -p "$scratch"
else
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/zentrask-window-bench.XXXXXX")"
fi
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${ZENTRASK_BENCH_DIR:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch"

needle="NEEDLE-7Q3Z"  # in 1 of 100 files
[ -d tree100k ] || perl "$root/bench/cli/generate.pl" tree tree100k 100000 "$needle"
[ -d tree20k ] || perl "$root/bench/cli/generate.pl" tree tree20k 20000 "$needle"

export QT_QPA_PLATFORM="${ZENTRASK_BENCH_QPA:-xcb}"
if [ "$QT_QPA_PLATFORM" = xcb ]; then
    display=":$((50 + RANDOM % 50))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    sleep 1
fi

echo "checking that the window lists and finds what the batch program does"
[[ $("$window" list tree100k 2>/dev/null) == "100000 lines listed" ]]
[[ $("$window" find tree20k "$needle" 2>/dev/null | tail -1) == "200 results lines" ]]
[[ $("$batch" find -s -j1 --no-progress tree20k "$needle" | wc -l) -eq 200 ]]

runs="${ZENTRASK_BENCH_RUNS:-5}"
run() {
    local name="$1"
    shift
    hyperfine --style basic --warmup 1 --runs "$runs" --output pipe --export-json "$name.json" "$@"
}
run listing \
    -n "zentrask-batch find -s -j1 (100,000 files)" \
    "$batch find -s -j1 --no-progress tree100k $needle" \
    -n "window: list 100,000 files" "$window list tree100k"
run find-all \
    -n "zentrask-batch find -s -j1 (20,000 files)" \
    "$batch find -s -j1 --no-progress tree20k $needle" \
    -n "window: list 20,000 files" "$window list tree20k" \
    -n "window: list 20,000 files, then Find All" "$window find tree20k $needle"

echo
echo "Medians ($runs runs after one warm-up; $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)):"
perl -MJSON::PP -e '
    sub medians { local $/; open(my $f, "<", $_[0]) or die; map { $_->{median} }
                  @{ decode_json(<$f>)->{results} } }
    my ($batch100k, $list100k) = medians("listing.json");
    my ($batch20k, $list20k, $find20k) = medians("find-all.json");
    printf "  listing 100,000 files:    window %6.3f s, batch find %6.3f s: %.2fx\n",
        $list100k, $batch100k, $list100k / $batch100k;
    printf "  Find All on 20,000 files: window %6.3f s (%.3f s less %.3f s of listing), " .
        "batch find %6.3f s: %.2fx\n", $find20k - $list20k, $find20k, $list20k, $batch20k,
        ($find20k - $list20k) / $batch20k;'
