#!/usr/bin/env bash
# "cmake --install" into a fresh prefix: the tree holds what the desktop and the shells look
# for, the programs run from it, the manual pages and completions name exactly the options of
# the programs' --help, and the install manifest lists every file.
#   install_test.sh CMAKE BUILD_DIR DESKTOP_ID
set -uo pipefail
cmake_command="$1"
build_dir="$2"
desktop_id="$3"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

if ! "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
# Kept at once: another install into the same build folder would rewrite it.
cp "$build_dir/install_manifest.txt" "$work/manifest"

for file in \
    bin/zentrask bin/zentrask-batch \
    "share/applications/$desktop_id.desktop" "share/metainfo/$desktop_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$desktop_id.svg" \
    "share/icons/hicolor/48x48/apps/$desktop_id.png" \
    share/man/man1/zentrask.1.gz share/man/man1/zentrask-batch.1.gz \
    share/bash-completion/completions/zentrask-batch \
    share/zsh/vendor-completions/_zentrask-batch \
    share/fish/vendor_completions.d/zentrask-batch.fish \
    share/doc/zentrask/README.md share/doc/zentrask/LICENSE \
    share/doc/zentrask/THIRD-PARTY-NOTICES; do
    [ -f "$prefix/$file" ] || fail "missing from the tree: $file"
done
# The packages' own copyright and changelog are for the .deb alone.
[ ! -e "$prefix/share/doc/zentrask/copyright" ] || fail "a package-only file in the plain tree"

# The programs run from the tree.
batch="$prefix/bin/zentrask-batch"
[ "$("$batch" --version)" = "$("$build_dir/src/cli/zentrask-batch" --version)" ] ||
    fail "installed zentrask-batch --version differs from the built one"
mkdir "$work/files"
printf 'one needle\n' >"$work/files/a.txt"
output=$("$batch" find "$work/files" needle)
[ "$output" = $'a.txt\t000000005' ] || fail "installed zentrask-batch find printed: $output"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/zentrask" --version |
    grep -qx 'zentrask [0-9.]*' || fail "installed zentrask --version"

# One desktop ID: the entry's file name, its Icon=, the icons' names, the metainfo.
entry="$prefix/share/applications/$desktop_id.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
else
    echo "skipped: desktop-file-validate is not installed (package desktop-file-utils)"
fi
grep -qx "Icon=$desktop_id" "$entry" || fail "the desktop entry's Icon= is not $desktop_id"
grep -qx 'Exec=zentrask %f' "$entry" || fail "the desktop entry does not start zentrask"
metainfo="$prefix/share/metainfo/$desktop_id.metainfo.xml"
grep -q "<id>$desktop_id</id>" "$metainfo" || fail "metainfo id is not $desktop_id"
grep -q "<launchable type=\"desktop-id\">$desktop_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $desktop_id.desktop"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream.log")"
else
    echo "skipped: appstreamcli is not installed (package appstream)"
fi

# The options a help names: the first words of the entries under "Options:" or an option
# group's heading (any heading but Positionals and Subcommands), one per line, sorted.
help_options() {
    "$@" --help | awk '/^$/ { blank++; inside = 0; next }
        blank >= 2 { exit }
        { blank = 0 }
        /^[A-Z][A-Za-z0-9 -]*:$/ { inside = ($0 != "Positionals:" && $0 != "Subcommands:"); next }
        inside && /^  -/ { split($1, names, ","); for (i in names) print names[i] }' | sort -u
}
# The commands a help names under "Subcommands:".
help_commands() {
    "$@" --help | awk '/^Subcommands:$/ { inside = 1; next } /^$/ { inside = 0 }
        inside && /^  [a-z]/ { print $1 }'
}
# The options a rendered manual page names in one part: the tags of its entries.
# PART is a section title ("OPTIONS") or a command's subsection ("zentrask-batch find").
page_options() {
    local page="$1" part="$2"
    MANWIDTH=200 LC_ALL=C man -l "$page" 2>/dev/null | awk -v part="$part" '
        /^[A-Z][A-Z ]*$/ { inside = ($0 == part); next }
        /^   [^ ]/ { sub(/^ +/, ""); inside = ($0 == part); next }
        inside && /^       -/ {
            # The tag: names joined by ", ", perhaps followed by a value or the description.
            line = substr($0, 8)
            while (match(line, /^-[-A-Za-z0-9]+/)) {
                print substr(line, 1, RLENGTH)
                line = substr(line, RLENGTH + 1)
                if (substr(line, 1, 2) != ", ") break
                line = substr(line, 3)
            }
        }' | sort -u
}
# The commands a rendered page has subsections for.
page_commands() {
    MANWIDTH=200 LC_ALL=C man -l "$1" 2>/dev/null | sed -n 's/^   zentrask-batch \([a-z]*\)$/\1/p'
}
same_options() {
    local what="$1" expected="$2" actual="$3"
    if [ -z "$expected" ]; then
        fail "$what: the help names no options"
    elif [ "$expected" != "$actual" ]; then
        fail "$what differs from --help: $(diff <(echo "$expected") <(echo "$actual") | tr '\n' ' ')"
    fi
}

for page in "$prefix"/share/man/man1/*.1.gz; do
    MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/man.log" ||
        fail "man -l $page failed"
    [ ! -s "$work/man.log" ] || fail "man -l $page warns: $(cat "$work/man.log")"
done
page="$prefix/share/man/man1/zentrask.1.gz"
same_options "zentrask(1) OPTIONS" "$(help_options "$prefix/bin/zentrask")" \
    "$(page_options "$page" OPTIONS)"
page="$prefix/share/man/man1/zentrask-batch.1.gz"
same_options "zentrask-batch(1) OPTIONS" "$(help_options "$batch")" \
    "$(page_options "$page" OPTIONS)"
commands=$(help_commands "$batch")
[ -n "$commands" ] || fail "zentrask-batch --help names no commands"
[ "$commands" = "$(page_commands "$page")" ] ||
    fail "zentrask-batch(1) has sections for: $(page_commands "$page" | tr '\n' ' '), not $commands"
for command in $commands; do
    same_options "zentrask-batch(1) $command" "$(help_options "$batch" "$command")" \
        "$(page_options "$page" "zentrask-batch $command")"
done
MANPATH="$prefix/share/man" man -w zentrask-batch >/dev/null 2>&1 ||
    fail "man does not find zentrask-batch under the tree's share/man"

# bash: the completion loads, is bound to the command, and offers each command's options.
completion="$prefix/share/bash-completion/completions/zentrask-batch"
bound=$(bash --norc -c "source '$completion' && complete -p zentrask-batch" 2>&1)
[[ "$bound" == "complete "*" zentrask-batch" ]] || fail "complete -p zentrask-batch: $bound"
bash_offers() {
    bash --norc -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _zentrask_batch; printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | sort -u
}
[ "$(bash_offers zentrask-batch '')" = "$(
    { help_options "$batch"; help_commands "$batch"; } | sort -u)" ] ||
    fail "bash completes the first word as: $(bash_offers zentrask-batch '' | tr '\n' ' ')"
[ "$(bash_offers zentrask-batch rep)" = replace ] || fail "bash does not complete rep to replace"
for command in $commands; do
    same_options "bash completion of $command" "$(help_options "$batch" "$command")" \
        "$(bash_offers zentrask-batch "$command" -)"
done

# zsh and fish, where they are installed: the files load, and fish offers the options.
if command -v zsh >/dev/null; then
    zsh -n "$prefix/share/zsh/vendor-completions/_zentrask-batch" ||
        fail "zsh cannot read _zentrask-batch"
    zsh -f -c "fpath=('$prefix/share/zsh/vendor-completions' \$fpath); autoload -Uz compinit;
        compinit -u -d '$work/zcompdump'; [[ \$_comps[zentrask-batch] == _zentrask-batch ]]" ||
        fail "zsh's compinit does not bind _zentrask-batch"
else
    echo "skipped: zsh is not installed"
fi
if command -v fish >/dev/null; then
    fish_file="$prefix/share/fish/vendor_completions.d/zentrask-batch.fish"
    for command in $commands; do
        offered=$(HOME="$work" fish --no-config -c "source '$fish_file';
            complete -C 'zentrask-batch $command -'" | cut -f1 | sort -u)
        same_options "fish completion of $command" "$(help_options "$batch" "$command")" \
            "$offered"
    done
else
    echo "skipped: fish is not installed"
fi

# Removing what the manifest lists leaves nothing behind but empty folders.
while IFS= read -r file || [ -n "$file" ]; do
    rm -f "$file"
done <"$work/manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "not in install_manifest.txt: $left"

[ "$failures" -eq 0 ] || exit 1
echo "all install checks passed"
