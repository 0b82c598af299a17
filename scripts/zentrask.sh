#!/usr/bin/env bash
# Sets up a Debian 12 machine for Zentrask, builds it, and then runs the program or the tests.
#   bash scripts/zentrask.sh run [ARGUMENT]   install what is missing, build, start zentrask
#   bash scripts/zentrask.sh test             install what is missing, build, run every test
#                                             (also fuzzing and under the sanitizers)
#   bash scripts/zentrask.sh package          install what is missing, build, write the .deb files
# Safe to run again: installed packages and an up-to-date build are skipped.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

# What building and running the two programs needs.
RUN_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev qt6-qpa-plugins
    libcli11-dev nlohmann-json3-dev libssl-dev
    librsvg2-bin
)
# What the Debian packages need on top: dpkg-shlibdeps, and file for CPack.
PACKAGE_PACKAGES=(dpkg-dev file)
# What the tests need on top: GoogleTest, the fuzzer's clang, the locales and fonts some tests
# use, and the tools that check the installed tree and the packages.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev
    locales
    clang libclang-rt-14-dev
    fonts-dejavu-extra
    "${PACKAGE_PACKAGES[@]}"
    desktop-file-utils appstream man-db zsh fish
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for package in "$@"; do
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

build_dir="${ZENTRASK_BUILD_DIR:-build}"

# build [CMAKE-OPTION...]: the options are given on the first configure, or always when they
# decide what is built (BUILD_TESTING=ON for the tests).
build() {
    # Configuring again is quick and picks up module folders added since the last build.
    if [ -f "$build_dir/build.ninja" ]; then
        cmake -S . -B "$build_dir" "$@" >/dev/null
    else
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$build_dir"
}

command="${1:-}"
case "$command" in
    run)
        shift
        install_missing "${RUN_PACKAGES[@]}"
        if [ -f "$build_dir/build.ninja" ]; then
            build
        else
            build -DBUILD_TESTING=OFF
        fi
        exec "$build_dir/src/app/zentrask" "$@"
        ;;
    test)
        install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build -DBUILD_TESTING=ON
        # A few seconds of every fuzz target (build-fuzz/, clang), the whole suite again under
        # AddressSanitizer and UBSan (build-asan/), then the plain run last, so that its summary
        # closes the output.
        bash scripts/fuzz.sh 5
        bash scripts/sanitize.sh
        QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
        ;;
    package)
        install_missing "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
        build
        (cd "$build_dir" && cpack -G DEB)
        ls "$build_dir"/*.deb
        ;;
    *)
        echo "usage: bash scripts/zentrask.sh run [ARGUMENT] | test | package" >&2
        exit 64
        ;;
esac
