#!/usr/bin/env bash
# Times whole runs of the engine side by side with peer tools on a 1 GiB text file:
# a rare 12-byte find against rg, counting every LF against wc -l, and replacing every LF by
# CR LF in place against the floor of a safe rewrite (cp + mv; and with the new file flushed
# to disk before the rename, as the engine does) and sed -i.
# Usage: bench/engine/run.sh   (BUILD_DIR and BENCH_DATA override the folders used)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
data=${BENCH_DATA:-$root/bench/data}
rare='Qz#7rare@X!9'
size=$((1 << 30))

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v rg >/dev/null || missing+=(ripgrep)
command -v python3 >/dev/null || missing+=(python3)
command -v ninja >/dev/null || missing+=(ninja-build)
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get update
    $sudo apt-get install -y "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target engine_bench >/dev/null
bench="$build/bench/engine/engine_bench"

mkdir -p "$data/work"
cd "$data"
if [[ ! -f base.txt || $(stat -c %s base.txt) -ne $size ]]; then
    echo "generating $data/base.txt (1 GiB)"
    "$bench" generate base.txt "$size" "$rare"
fi
cp base.txt text.txt

echo "checking that the tools agree"
[[ $("$bench" find text.txt "$rare") == $(rg -c -F "$rare" text.txt) ]]
[[ $("$bench" find text.txt %0A) == $(wc -l <text.txt) ]]
"$bench" replace text.txt %0A %0D%0A work >/dev/null
cp base.txt sed.txt
sed -i 's/$/\r/' sed.txt
cmp text.txt sed.txt
rm -f sed.txt work/*
# Nothing left to write back from the checks while the timings run.
sync

cp base.txt text.txt
hyperfine --warmup 2 --runs 10 --output=pipe --export-json find.json \
    -n "engine find rare" "$bench find text.txt '$rare'" \
    -n "rg -c -F" "rg -c -F '$rare' text.txt"
hyperfine --warmup 2 --runs 10 --output=pipe --export-json count.json \
    -n "engine find %0A" "$bench find text.txt %0A" \
    -n "wc -l" "wc -l text.txt"
hyperfine --warmup 1 --runs 9 --output=pipe --prepare "cp base.txt text.txt && sync" \
    --export-json replace.json \
    -n "engine replace %0A by %0D%0A" "$bench replace text.txt %0A %0D%0A work" \
    -n "cp f f.new && mv f.new f" "cp text.txt text.txt.new && mv text.txt.new text.txt" \
    -n "cp, sync f.new, mv (durable)" \
    "cp text.txt text.txt.new && sync text.txt.new && mv text.txt.new text.txt" \
    -n "sed -i" "sed -i 's/\$/\\r/' text.txt"
rm -f text.txt text.txt.new

python3 - <<'PY'
import json, statistics
def medians(name):
    with open(name) as f:
        return [(r["command"], statistics.median(r["times"])) for r in json.load(f)["results"]]
print()
print(f"{'command':32} {'median s':>9}  ratio engine/peer")
for name in ("find.json", "count.json", "replace.json"):
    rows = medians(name)
    engine = rows[0][1]
    for command, median in rows:
        ratio = "" if command == rows[0][0] else f"{engine / median:.2f}"
        print(f"{command:32} {median:9.3f}  {ratio}")
PY
