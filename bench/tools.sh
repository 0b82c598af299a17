# Sourced by the benchmark scripts: installs the tools they time against when missing.
#   require_tools COMMAND:PACKAGE ...   e.g. require_tools hyperfine:hyperfine rg:ripgrep

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

require_tools() {
    local missing=()
    local tool
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}"
    fi
}
