#!/usr/bin/env bash
# The desktop program as started from a shell: help and version without a display, one line
# and status 1 where no display can be reached, and the offscreen platform still working.
#   program_start_test.sh ZENTRASK
set -uo pipefail
program="$1"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect NAME STATUS STDOUT-PATTERN STDERR-PATTERN COMMAND...: the status; a line of standard
# output matching its extended pattern; standard error exactly one line, matching its pattern
# (an empty pattern: the stream is empty).
expect() {
    local name="$1" status="$2" out_pattern="$3" err_pattern="$4"
    shift 4
    local out err actual
    out=$(mktemp) err=$(mktemp)
    timeout 60 "$@" >"$out" 2>"$err"
    actual=$?
    [ "$actual" -eq "$status" ] || fail "$name: status $actual, expected $status"
    if [ -z "$out_pattern" ]; then
        [ ! -s "$out" ] || fail "$name: unexpected output: $(head -c 300 "$out")"
    elif ! grep -Eq -- "$out_pattern" "$out"; then
        fail "$name: output does not match /$out_pattern/: $(head -c 300 "$out")"
    fi
    if [ -z "$err_pattern" ]; then
        [ ! -s "$err" ] || fail "$name: unexpected errors: $(head -c 300 "$err")"
    elif [ "$(wc -l <"$err")" -ne 1 ] || ! grep -Eq -- "$err_pattern" "$err"; then
        fail "$name: errors do not match /$err_pattern/: $(head -c 300 "$err")"
    fi
    rm -f "$out" "$err"
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
expect "--help" 0 '^  --version  ' '' "${no_display[@]}" "$program" --help
expect "-h" 0 '^Usage: zentrask ' '' "${no_display[@]}" "$program" -h
expect "--version" 0 '^zentrask [0-9]+\.[0-9]+' '' "${no_display[@]}" "$program" --version
expect "no display set" 1 '' '^zentrask: no display is set' "${no_display[@]}" "$program"
# A display number no X server on this machine listens on.
expect "a display that does not answer" 1 '' '^zentrask: cannot reach the display ":7391"' \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:7391 "$program"
expect "a platform plugin that does not exist" 1 '' \
    '^zentrask: the window system could not be started: .*"nosuch"' \
    env QT_QPA_PLATFORM=nosuch "$program"

# On the offscreen platform the window opens, with a file named --help as its argument: the
# program keeps running until it is stopped.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'x' >"$folder/--help"
(cd "$folder" && QT_QPA_PLATFORM=offscreen timeout 5 "$program" ./--help >/dev/null 2>&1)
status=$?
[ "$status" -eq 124 ] || fail "offscreen ./--help: status $status, expected the window to stay open"

[ "$failures" -eq 0 ] || exit 1
echo "all program start checks passed"
