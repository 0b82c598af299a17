#!/usr/bin/env bash
# Times zentrask-batch against the usual tools on generated data and prints medians and ratios.
#   bash bench/cli/run.sh            data in a fresh scratch folder, removed afterwards
#   ZENTRASK_BENCH_DIR=DIR bash bench/cli/run.sh   data kept in DIR (generated once)
# Needs about 4 GiB of free space in the scratch folder. Installs hyperfine, ripgrep and
# dos2unix from the Debian archive when they are missing.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD

source "$root/bench/tools.sh"
require_tools hyperfine:hyperfine rg:ripgrep unix2dos:dos2unix

build_dir="${ZENTRASK_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target zentrask-batch >/dev/null
batch="$build_dir/src/cli/zentrask-batch"

if [ -n "${ZENTRASK_BENCH_DIR:-}" ]; then
    scratch="$ZENTRASK_BENCH_DIR"
    mkdir -p "$scratch"
else
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/zentrask-bench.XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
fi
cd "$scratch"

rare="ZQXJ-RARE-42"  # 12 bytes, once in the text file
needle="NEEDLE-7Q3Z"  # in 1 of 100 files of the tree
[ -f text.orig ] || perl "$root/bench/cli/generate.pl" text text.orig 1024 "$rare"
[ -d tree.orig ] || perl "$root/bench/cli/generate.pl" tree tree.orig 20000 "$needle"

runs="${ZENTRASK_BENCH_RUNS:-5}"
results=()

# time NAME ARGS...: one hyperfine comparison, exported as JSON for the table below.
time_group() {
    local name="$1"
    shift
    hyperfine --style basic --shell bash --warmup 1 --runs "$runs" --output pipe \
        --export-json "$name.json" "$@"
    results+=("$name")
}

procs="$(nproc)"
replacement="PIN-7Q3Z-XYZ"  # as long as the needle plus one

time_group lf-to-crlf --prepare 'cp text.orig text' \
    -n 'cp f f.new && mv f.new f' 'cp text text.new && mv text.new text' \
    -n 'cp, sync f.new, mv (durable floor)' 'cp text text.new && sync text.new && mv text.new text' \
    -n "sed -i" "sed -i 's/\$/\\r/' text" \
    -n "perl -pi" "perl -pi -e 's/\\n/\\r\\n/' text" \
    -n "unix2dos" "unix2dos -q text" \
    -n "zentrask-batch replace -q" "$batch replace -q --no-progress text %0A %0D%0A" \
    -n "zentrask-batch replace" "$batch replace --no-progress text %0A %0D%0A"

time_group rare-find \
    -n "rg -c -F" "rg -c -F $rare text.orig" \
    -n "zentrask-batch find -c" "$batch find -c --no-progress text.orig $rare" \
    -n "zentrask-batch find -i" "$batch find -i --no-progress text.orig $rare"

time_group tree-find \
    -n "rg -l -F (all processors)" "rg -l -F $needle tree.orig" \
    -n "rg -j1 -l -F" "rg -j1 -l -F $needle tree.orig" \
    -n "grep -rlF" "grep -rlF $needle tree.orig" \
    -n "zentrask-batch find -s -c (all processors)" \
    "$batch find -s -c --no-progress tree.orig $needle" \
    -n "zentrask-batch find -s -c -j1" "$batch find -s -c -j1 --no-progress tree.orig $needle"

time_group tree-replace --prepare 'rm -rf tree && cp -a tree.orig tree' \
    -n "grep -rlZF | xargs -0 sed -i" \
    "grep -rlZF $needle tree | xargs -0 sed -i 's/$needle/$replacement/g'" \
    -n "zentrask-batch replace -s -c (all processors)" \
    "$batch replace -s -c --no-progress tree $needle $replacement"

echo
echo "Medians ($runs runs after one warm-up, output to a pipe, $procs processors):"
for name in "${results[@]}"; do
    perl -MJSON::PP -e '
        local $/; open(my $f, "<", $ARGV[0]) or die; my $r = decode_json(<$f>)->{results};
        my $base = $r->[0]{median};
        printf "\n%s\n", $ARGV[1];
        printf "  %-48s %9.3f s  %6.2fx\n", $_->{command}, $_->{median}, $_->{median} / $base
            for @$r;' "$name.json" "$name"
done
