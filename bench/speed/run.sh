#!/usr/bin/env bash
# Times zentrask-batch's searches and replaces against ripgrep, GNU sed and the machine's
# floor, side by side in one run, page cache warm, and prints medians, minimums and ratios.
#   bash bench/speed/run.sh                 data in a fresh scratch folder, removed afterwards
#   ZENTRASK_BENCH_DIR=DIR bash bench/speed/run.sh   data kept in DIR (generated once)
#   ZENTRASK_BENCH_HUGE=1 ...               also the tree of 1,000,000 files (about 4 GB of
#                                           blocks and a million inodes)
#   ZENTRASK_BENCH_ONLY=REGEX ...           only the groups whose name matches REGEX
# Needs about 3 GiB of free space. Installs hyperfine, ripgrep and GNU time when missing.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD

source "$root/bench/tools.sh"
require_tools hyperfine:hyperfine rg:ripgrep /usr/bin/time:time strace:strace

build_dir="${ZENTRASK_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target zentrask-batch speed_generate speed_floor >/dev/null
batch="$build_dir/src/cli/zentrask-batch"
generate="$build_dir/bench/speed/speed_generate"
floor="$build_dir/bench/speed/speed_floor"

if [ -n "${ZENTRASK_BENCH_DIR:-}" ]; then
    scratch="$ZENTRASK_BENCH_DIR"
    mkdir -p "$scratch"
else
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/zentrask-speed.XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
fi
cd "$scratch"

# Makes the data a group reads, the first time a group that runs needs it.
need() {
    local data="$1"
    [ -e "$data" ] && return 0
    case "$data" in
        text | crlf) "$generate" "$data" "$data" 512 ;;
        zeros) "$generate" zeros zeros 256 ;;
        tree20k) "$generate" tree tree20k 20000 4608 200 ;;
        tree200k) "$generate" tree tree200k 200000 1024 1000 ;;
        tree1m) "$generate" tree tree1m 1000000 60 1000 ;;
    esac
}

runs="${ZENTRASK_BENCH_RUNS:-10}"
procs="$(nproc)"
results=()

# Our program's count form where it has one, else its hit lines, thrown away like every row's.
exact="--match-case"
folded=""
if "$batch" find --help | grep -q -- "--ignore-case"; then folded="--ignore-case"; fi
count="-q"
if "$batch" find --help | grep -q -- "--count"; then count="--count"; fi
find="$batch find --no-progress $count"

# group NAME DATA HYPERFINE-ARGUMENTS...: one hyperfine run over the data file or tree DATA.
group() {
    local name="$1" data="$2"
    shift 2
    [[ "$name" =~ ${ZENTRASK_BENCH_ONLY:-.} ]] || return 0
    need "$data"
    hyperfine --style basic -N --ignore-failure --warmup 1 --runs "$runs" --output null \
        --export-json "$name.json" "$@" >"$name.log" 2>&1 || cat "$name.log"
    results+=("$name")
}

rare="ZQXJ-RARE-42"
common="etaoinshrdlu"
group "rare 12 bytes" text \
    -n "rg -c -F" "rg -c -F $rare text" \
    -n "rg -j1 -c -F" "rg -j1 -c -F $rare text" \
    -n "zentrask-batch find" "$find $exact text $rare" \
    -n "zentrask-batch find -j1" "$find -j1 $exact text $rare" \
    -n "floor mmap, $procs threads" "$floor mmap $procs text" \
    -n "floor pread, $procs threads" "$floor pread $procs text" \
    -n "floor mmap, 1 thread" "$floor mmap 1 text" \
    -n "floor pread, 1 thread" "$floor pread 1 text"
wildcard="ZQXJ-%??ARE-4%?2"
group "wildcards against the same fixed bytes" text \
    -n "zentrask-batch find (literal)" "$find $exact text $rare" \
    -n "zentrask-batch find --wildcards" "$find $exact --wildcards text $wildcard" \
    -n "zentrask-batch find -j1 (literal)" "$find -j1 $exact text $rare" \
    -n "zentrask-batch find -j1 --wildcards" "$find -j1 $exact --wildcards text $wildcard"
group "12 common letters" text \
    -n "rg -c -F" "rg -c -F $common text" \
    -n "rg -j1 -c -F" "rg -j1 -c -F $common text" \
    -n "zentrask-batch find" "$find $exact text $common" \
    -n "zentrask-batch find -j1" "$find -j1 $exact text $common"
group "case ignored" text \
    -n "rg -c -i -F" "rg -c -i -F $common text" \
    -n "rg -j1 -c -i -F" "rg -j1 -c -i -F $common text" \
    -n "zentrask-batch find (letters folded)" "$find $folded text $common" \
    -n "zentrask-batch find -j1 (letters folded)" "$find -j1 $folded text $common"
group "a word every ~100 bytes" text \
    -n "rg --count-matches -F" "rg --count-matches -F often text" \
    -n "rg -j1 --count-matches -F" "rg -j1 --count-matches -F often text" \
    -n "zentrask-batch find" "$find $exact text often" \
    -n "zentrask-batch find -j1" "$find -j1 $exact text often"
group "CR LF on a CR LF file" crlf \
    -n "rg --count-matches -U \\r\\n" "rg --count-matches -U \\r\\n crlf" \
    -n "zentrask-batch find" "$find $exact crlf %0D%0A"
zeros64="$(printf '%%00%.0s' $(seq 64))%FF"
zeros1000="$(printf '%%00%.0s' $(seq 1000))%FF"
group "zero runs" zeros \
    -n "floor mmap, 1 thread" "$floor mmap 1 zeros" \
    -n "floor pread, 1 thread" "$floor pread 1 zeros" \
    -n "zentrask-batch find 64 zeros + FF" "$find $exact zeros $zeros64" \
    -n "zentrask-batch find 1000 zeros + FF" "$find $exact zeros $zeros1000"

# The replaces rewrite a copy, so that the shared data stays as generated. Our program prints
# its count per file, not a line per hit, as the finds do.
replace_prep="bash -c 'cp text replace.work && sync'"
replace="$batch replace --no-progress $count $exact replace.work"
replace1="$batch replace -j1 --no-progress $count $exact replace.work"
group "replace LF to CR LF" text --prepare "$replace_prep" \
    -n "durable floor: cp, sync, mv, sync" \
    "bash -c 'cp replace.work f.new && sync f.new && mv f.new replace.work && sync .'" \
    -n "cp f f.new && mv f.new f" "bash -c 'cp replace.work f.new && mv f.new replace.work'" \
    -n "cp f f.new" "cp replace.work f.new" \
    -n "zentrask-batch replace" "$replace %0A %0D%0A" \
    -n "zentrask-batch replace -j1" "$replace1 %0A %0D%0A" \
    -n "sed -i" "sed -i 's/\$/\\r/' replace.work"
group "replace same length" text --prepare "$replace_prep" \
    -n "durable floor: cp, sync, mv, sync" \
    "bash -c 'cp replace.work f.new && sync f.new && mv f.new replace.work && sync .'" \
    -n "cp f f.new" "cp replace.work f.new" \
    -n "zentrask-batch replace" "$replace abc xyz" \
    -n "zentrask-batch replace -j1" "$replace1 abc xyz" \
    -n "sed -i" "sed -i 's/abc/xyz/g' replace.work"
group "replace a few bytes" text --prepare "$replace_prep" \
    -n "durable floor: cp, sync, mv, sync" \
    "bash -c 'cp replace.work f.new && sync f.new && mv f.new replace.work && sync .'" \
    -n "cp f f.new" "cp replace.work f.new" \
    -n "zentrask-batch replace" "$replace $rare ZQXJ-RARE-43" \
    -n "zentrask-batch replace -j1" "$replace1 $rare ZQXJ-RARE-43"
fsyncs=""
if [[ "replace same length" =~ ${ZENTRASK_BENCH_ONLY:-.} ]]; then
    cp text replace.work
    strace -f -o fsyncs.trace -e trace=fsync,fdatasync $replace abc xyz >/dev/null || true
    fsyncs="$(grep -c -E '(fsync|fdatasync)\(' fsyncs.trace || true)"
    rm -f fsyncs.trace
fi
rm -f replace.work f.new

trees=(tree20k tree200k)
[ -n "${ZENTRASK_BENCH_HUGE:-}" ] && trees+=(tree1m)
for tree in "${trees[@]}"; do
    group "find in $tree" "$tree" \
        -n "rg -l -F -uuu" "rg -l -F -uuu $rare $tree" \
        -n "rg -j1 -l -F -uuu" "rg -j1 -l -F -uuu $rare $tree" \
        -n "zentrask-batch find -s" "$find -s $exact $tree $rare" \
        -n "zentrask-batch find -s -j1" "$find -s -j1 $exact $tree $rare"
done
rm -rf tree.work
# The replaces rewrite a fresh copy of the tree each run (the copy is not timed).
for tree in tree20k tree200k; do
    group "replace in $tree (1 file in 100)" "$tree" \
        --prepare "bash -c 'rm -rf tree.work && cp -a $tree tree.work && sync'" \
        -n "grep -rlZF | xargs -0 sed -i && sync" \
        "bash -c 'grep -rlZF $rare tree.work | xargs -0 sed -i s/$rare/PIN-7Q3Z-XYZ/g && sync'" \
        -n "zentrask-batch replace -s" \
        "$batch replace -s --no-progress $count $exact tree.work $rare PIN-7Q3Z-XYZ"
done
rm -rf tree.work

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $procs processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Median and minimum of $runs runs after one warm-up; ratio: median / the group's first row;"
echo "cpu: mean user and system time."
for name in "${results[@]}"; do
    [ -s "$name.json" ] || continue
    perl -MJSON::PP -e '
        local $/; open(my $f, "<", $ARGV[0]) or die; my $r = decode_json(<$f>)->{results};
        my $base = $r->[0]{median};
        printf "\n%s\n", $ARGV[1];
        printf "  %-44s %8.3f s  min %8.3f s  %6.2fx  cpu %6.3f s\n", $_->{command},
            $_->{median}, $_->{min}, $_->{median} / $base, $_->{user} + $_->{system} for @$r;' \
        "$name.json" "$name"
done
if [ -n "$fsyncs" ]; then
    echo
    echo "fsync and fdatasync calls of one replace of one file (strace -f): $fsyncs"
fi

echo
# The peak of the anonymous memory (RssAnon: heap and stacks, no mapped file pages), sampled
# every few milliseconds while the command runs; the maximum resident set beside it.
peak_memory() {
    "$@" >/dev/null 2>&1 &
    local pid=$! peak=0 kib
    while kib="$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" &&
        [ -n "$kib" ]; do
        [ "$kib" -gt "$peak" ] && peak=$kib
        sleep 0.002
    done
    wait "$pid" || true
    echo "$peak"
}

echo "Peak memory, KiB: anonymous (RssAnon, sampled) and the maximum resident set"
for tree in tree20k tree200k tree1m; do
    [ -d "$tree" ] || continue
    for cmd in "rg -l -F -uuu $rare $tree" "$find -s $exact $tree $rare" \
        "$find -s -j1 $exact $tree $rare"; do
        anon=$(peak_memory $cmd)
        rss=$(/usr/bin/time -f %M $cmd 2>&1 >/dev/null | tail -1)
        printf "  %-64s %8d anon %8d rss\n" "${cmd/#$build_dir\//}" "$anon" "$rss"
    done
done
