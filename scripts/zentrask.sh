#!/usr/bin/env bash
# Sets up a Debian 12 machine for Zentrask, builds it, and then runs the program or the tests.
#   bash scripts/zentrask.sh run [ARGUMENT]   install what is missing, build, start zentrask
#   bash scripts/zentrask.sh test             install what is missing, build, run every test
#                                             (also fuzzing and under the sanitizers)
# Safe to run again: installed packages and an up-to-date build are skipped.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev
    libcli11-dev nlohmann-json3-dev
    locales
    clang libclang-rt-14-dev
    fonts-dejavu-extra
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build() {
    local build_dir="${ZENTRASK_BUILD_DIR:-build}"
    # Configuring again is quick and picks up module folders added since the last build.
    if [ -f "$build_dir/build.ninja" ]; then
        cmake -S . -B "$build_dir" >/dev/null
    else
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build_dir"
}

command="${1:-}"
case "$command" in
    run)
        shift
        install_missing
        build
        exec "${ZENTRASK_BUILD_DIR:-build}/src/app/zentrask" "$@"
        ;;
    test)
        install_missing
        build
        # A few seconds of every fuzz target (build-fuzz/, clang), the whole suite again under
        # AddressSanitizer and UBSan (build-asan/), then the plain run last, so that its summary
        # closes the output.
        bash scripts/fuzz.sh 5
        bash scripts/sanitize.sh
        QT_QPA_PLATFORM=offscreen ctest --test-dir "${ZENTRASK_BUILD_DIR:-build}" \
            --output-on-failure -j "$(nproc)"
        ;;
    *)
        echo "usage: bash scripts/zentrask.sh run [ARGUMENT] | test" >&2
        exit 64
        ;;
esac
