#!/usr/bin/env bash
# The Debian packages that "cpack -G DEB" writes: Debian's file names, the dependencies found
# by dpkg-shlibdeps, what each package holds, stripped programs that run from the unpacked
# package, and dependencies that apt can resolve. With ZENTRASK_DEB_INSTALL_TEST=1, as root,
# on a machine without them, the packages are also installed for real and removed again.
#   deb_test.sh CPACK BUILD_DIR
set -uo pipefail
cpack_command="$1"
build_dir="$2"

for tool in dpkg dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (packages dpkg-dev and file)"
        exit 77
    fi
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$build_dir" && "$cpack_command" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi

arch=$(dpkg --print-architecture)
batch_deb=$(ls "$work/out"/zentrask-batch_*_"$arch".deb 2>/dev/null)
window_deb=$(ls "$work/out"/zentrask_*_"$arch".deb 2>/dev/null)
if [ -z "$batch_deb" ] || [ -z "$window_deb" ]; then
    echo "FAIL: no zentrask-batch_*_$arch.deb and zentrask_*_$arch.deb in: $(ls "$work/out")" >&2
    exit 1
fi
field() { dpkg-deb -f "$1" "$2"; }
version=$(field "$batch_deb" Version)
[ "$(basename "$batch_deb")" = "zentrask-batch_${version}_$arch.deb" ] ||
    fail "file name $(basename "$batch_deb") is not Debian's for version $version"
[ "$(field "$window_deb" Version)" = "$version" ] || fail "the two packages' versions differ"
for deb in "$batch_deb" "$window_deb"; do
    [[ "$(field "$deb" Maintainer)" == *"<"*"@"*">" ]] || fail "$deb: no contact in Maintainer"
done

# Dependencies: the batch program's libraries (its C++ runtime is linked in) and no Qt; the
# window needs the batch package at the same version and Qt's platform plugins, which no
# library check can see.
batch_depends=$(field "$batch_deb" Depends)
[[ "$batch_depends" == *libc6* ]] || fail "zentrask-batch Depends lacks the C library: $batch_depends"
[[ "$batch_depends" != *qt* ]] || fail "zentrask-batch depends on Qt: $batch_depends"
[[ "$batch_depends" == *libssl3* ]] ||
    fail "zentrask-batch Depends lacks libcrypto's package: $batch_depends"
window_depends=$(field "$window_deb" Depends)
for needed in "zentrask-batch (= $version)" qt6-qpa-plugins libqt6widgets6; do
    [[ "$window_depends" == *"$needed"* ]] || fail "zentrask Depends lacks $needed: $window_depends"
done

# Contents: each package its own programs, pages and Debian's doc files.
contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
contents "$batch_deb" >"$work/batch.list"
contents "$window_deb" >"$work/window.list"
for file in /usr/bin/zentrask-batch /usr/share/man/man1/zentrask-batch.1.gz \
    /usr/share/bash-completion/completions/zentrask-batch \
    /usr/share/doc/zentrask-batch/copyright /usr/share/doc/zentrask-batch/changelog.Debian.gz; do
    grep -qx "$file" "$work/batch.list" || fail "zentrask-batch lacks $file"
done
for file in /usr/bin/zentrask /usr/share/man/man1/zentrask.1.gz \
    /usr/share/doc/zentrask/copyright /usr/share/doc/zentrask/changelog.Debian.gz; do
    grep -qx "$file" "$work/window.list" || fail "zentrask lacks $file"
done
grep -q '^/usr/share/applications/.*\.desktop$' "$work/window.list" || fail "zentrask lacks the desktop entry"
grep -q '^/usr/share/metainfo/' "$work/window.list" || fail "zentrask lacks the metainfo"
! grep -qx /usr/bin/zentrask "$work/batch.list" || fail "zentrask-batch holds the window program"
shared=$(comm -12 <(grep -v '/$' "$work/batch.list" | sort) <(grep -v '/$' "$work/window.list" | sort))
[ -z "$shared" ] || fail "files in both packages: $shared"

# Unpacked: stripped programs that run, a page that renders, a changelog of this version.
dpkg -x "$batch_deb" "$work/root"
dpkg -x "$window_deb" "$work/root"
for program in zentrask-batch zentrask; do
    description=$(file -b "$work/root/usr/bin/$program")
    [[ "$description" == *", stripped"* ]] || fail "$program is not stripped: $description"
done
"$work/root/usr/bin/zentrask-batch" --version | grep -qx 'zentrask-batch [0-9.]*' ||
    fail "the unpacked zentrask-batch does not run"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/zentrask" --version | grep -qx 'zentrask [0-9.]*' ||
    fail "the unpacked zentrask does not run"
man -l "$work/root/usr/share/man/man1/zentrask-batch.1.gz" 2>&1 | grep -q '^NAME' ||
    fail "the packaged zentrask-batch(1) does not render"
for package in zentrask-batch zentrask; do
    changelog_version=$(zcat "$work/root/usr/share/doc/$package/changelog.Debian.gz" |
        dpkg-parsechangelog -l - -S Version 2>/dev/null)
    [ "$changelog_version" = "$version" ] ||
        fail "$package's changelog is for $changelog_version, the package is $version"
done

# apt resolves every dependency from the system's package lists, without installing.
if command -v apt-get >/dev/null; then
    apt-get -s install "$batch_deb" "$window_deb" >"$work/apt.log" 2>&1 ||
        fail "apt cannot install the packages: $(grep -E '^ |^E:' "$work/apt.log" | head -n 5)"
else
    echo "skipped: apt-get is not installed"
fi

if [ "${ZENTRASK_DEB_INSTALL_TEST:-}" = 1 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        fail "ZENTRASK_DEB_INSTALL_TEST=1 needs root"
    elif dpkg-query -W -f='${Status}\n' zentrask zentrask-batch 2>/dev/null | grep -q ' installed$'; then
        fail "zentrask is installed already: not installing over it"
    else
        export DEBIAN_FRONTEND=noninteractive
        if apt-get install -y -q -o DPkg::Lock::Timeout=120 --no-install-recommends \
            "$batch_deb" "$window_deb" >"$work/install.log" 2>&1; then
            [ "$(zentrask-batch --version)" = "zentrask-batch $(field "$batch_deb" Version | sed 's/-[^-]*$//')" ] ||
                fail "installed zentrask-batch --version: $(zentrask-batch --version)"
            man -w zentrask-batch >/dev/null 2>&1 || fail "man zentrask-batch finds no page"
            apt-get remove -y -q -o DPkg::Lock::Timeout=120 zentrask zentrask-batch \
                >"$work/remove.log" 2>&1 || fail "apt-get remove: $(tail -n 5 "$work/remove.log")"
            [ ! -e /usr/bin/zentrask-batch ] || fail "/usr/bin/zentrask-batch left after removal"
        else
            fail "apt-get install: $(tail -n 5 "$work/install.log")"
        fi
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "all package checks passed"
