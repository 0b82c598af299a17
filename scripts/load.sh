#!/usr/bin/env bash
# Load runs of the batch program (not a test of the suite; minutes, several GiB of disk):
#   1. a replace over 100,000 small files, each with one hit;
#   2. find and replace over one 4 GiB sparse file with hits on both sides of 2^31 and 2^32.
# Prints the time and the peak memory of each run (/usr/bin/time -v) and checks every result.
#   bash scripts/load.sh [SCRATCH]    SCRATCH defaults to build-load/ (emptied first)
# Needs the Debian package "time" and a built build/src/cli/zentrask-batch.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

batch="${ZENTRASK_BUILD_DIR:-build}/src/cli/zentrask-batch"
scratch="${1:-build-load}"
[ -x "$batch" ] || { echo "load: build first (missing $batch)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "load: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0

# Runs the batch program under /usr/bin/time; prints its wall time and peak resident memory.
measure() {
    local label="$1"
    shift
    local report="$scratch/time.txt"
    local status=0
    /usr/bin/time -v -o "$report" "$batch" "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
    local wall rss
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report")"
    rss="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$report")"
    printf 'load: %-40s exit %d, %s wall, peak memory %d MiB\n' "$label" "$status" "$wall" $((rss / 1024))
    return "$status"
}

check() {
    if eval "$2"; then
        echo "load: ok   $1"
    else
        echo "load: FAIL $1" >&2
        failed=1
    fi
}

# 1. 100,000 files of 1 KiB in 100 folders, one hit each near the middle.
tree="$scratch/tree"
record="$(printf 'x%.0s' $(seq 500))NEEDLE$(printf 'y%.0s' $(seq 517))"  # 1023 bytes and LF
for d in $(seq -w 0 99); do
    mkdir -p "$tree/d$d"
    { yes "$record" || true; } | head -n 1000 | split -l 1 -a 4 -d - "$tree/d$d/f"
done
measure "replace over 100,000 files" replace --subdirs --no-progress --quiet "$tree" NEEDLE "%0D%0A" || true
# Each file loses the 6 bytes of NEEDLE and gains CR LF: 1020 bytes.
check "every one of the 100,000 files rewritten" \
    '[ "$(find "$tree" -type f -size 1020c | wc -l)" -eq 100000 ]'
check "no NEEDLE left" '! grep -rqF NEEDLE "$tree"'
check "no temporary file left" '[ -z "$(find "$tree" -name ".*" -print -quit)" ]'
rm -rf "$tree"

# 2. One sparse file of 4 GiB and 1 MiB, with hits below, across and above 2^31 and 2^32 and
#    at its very end.
big="$scratch/big.bin"
size=$(((4 << 30) + (1 << 20)))
truncate -s "$size" "$big"
positions=(2147483000 2147483646 2147483700 4294967294 4294967400 $((size - 4)))
for p in "${positions[@]}"; do
    printf 'HIT42' | dd of="$big" bs=1 seek=$((p - 1)) conv=notrunc status=none
done
measure "find over a 4 GiB file" find --no-progress "$big" HIT42 || true
expected="$(for p in "${positions[@]}"; do printf 'big.bin\t%09d\n' "$p"; done)"
check "find reports positions above 2^31 and 2^32 exactly" '[ "$(cat "$scratch/out.txt")" = "$expected" ]'
measure "replace over a 4 GiB file" replace --no-progress --quiet "$big" HIT42 "%41%42" || true
check "the rewritten file is 3 bytes shorter per hit" \
    '[ "$(stat -c %s "$big")" -eq $((size - 3 * ${#positions[@]})) ]'
check "the replaced bytes stand where they should" \
    '[ "$(dd if="$big" bs=1 skip=$((4294967400 - 1 - 3 * 4)) count=2 status=none)" = AB ]'
rm -f "$big"

rmdir "$scratch" 2>/dev/null || rm -f "$scratch"/*.txt
[ "$failed" -eq 0 ] && echo "load: all checks passed"
exit "$failed"
