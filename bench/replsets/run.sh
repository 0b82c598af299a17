#!/usr/bin/env bash
# Times the load of replacement scripts of 20,000, 200,000 and 2,000,000 entries (the menu as
# the window and zentrask-batch run build it): the load is linear when each step of ten costs
# about ten times the one before.
# Usage: bench/replsets/run.sh   (BUILD_DIR and BENCH_DATA override the folders used)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
data=${BENCH_DATA:-$root/bench/data}

command -v hyperfine >/dev/null || {
    echo "hyperfine is needed (apt-get install hyperfine)" >&2
    exit 2
}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target script_load_bench >/dev/null
bench="$build/bench/replsets/script_load_bench"

mkdir -p "$data"
commands=()
for count in 20000 200000 2000000; do
    script="$data/script-$count.ini"
    if [[ ! -f $script ]]; then
        python3 - "$count" "$script" <<'PY'
import sys
count, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", newline="") as out:
    out.write("[Replacements]\r\n")
    for i in range(count):
        out.write(f"Entry-{i}=find%20{i}==>replace {i}\r\n")
PY
    fi
    commands+=("$bench $script")
done
hyperfine --warmup 1 --runs 5 "${commands[@]}"
