#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop and its user get from it.
# Usage: check_install.sh BUILD_DIR VERSION SAMPLE_LOG README
set -euo pipefail
build=$1 version=$2 sample=$3 readme=$4
id=org.hkdecoder.hkdecoder

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/hkdecoder
bin/hkdecoder-cli
share/applications/$id.desktop
share/doc/hkdecoder/copyright
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/hkdecoder-cli.1.gz
share/man/man1/hkdecoder.1.gz
share/metainfo/$id.metainfo.xml
share/mime/packages/hkdecoder.xml"
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$installed"))"
for program in hkdecoder hkdecoder-cli; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done

# Hints (such as two main categories, wanted here) are allowed; errors and warnings are not.
desktop="$prefix/share/applications/$id.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
if grep -E ': (error|warning):' <<<"$report"; then
    fail "desktop entry"
fi
grep -qx 'Exec=hkdecoder %F' "$desktop" || fail "desktop entry does not pass files"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon"

appstreamcli validate --no-net --strict "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$prefix" >/dev/null || fail "appstreamcli validate-tree"

# The type is built into a database as the desktop's trigger would, and names the logs.
mime_report=$(update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $mime_report"
grep -qx '50:application/x-kiss-receive-log:\*\.kss' "$prefix/share/mime/globs2" ||
    fail "*.kss is not application/x-kiss-receive-log"
grep -q '^MimeType=application/x-kiss-receive-log;$' "$desktop" ||
    fail "the window does not open receive logs"

for program in hkdecoder hkdecoder-cli; do
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version)
    [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"

    page="$prefix/share/man/man1/$program.1.gz"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$program.1 renders with warnings: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    grep -q "hkdecoder $version" <<<"$text" || fail "$program.1 names another version"
    # Every option that --help names is documented.
    for option in $("$prefix/bin/$program" --help | grep -oE '^  (-[a-z], )?--?[a-z-]+' |
        grep -oE -- '--?[a-z-]+$'); do
        grep -qe "$option" <<<"$text" || fail "$program.1 does not document $option"
    done
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS'; do
        grep -qx "$heading" <<<"$text" || fail "$program.1 has no $heading"
    done
done

# Every key of the JSON lines is explained in the manual page and the README.
cli_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/hkdecoder-cli.1.gz" 2>/dev/null)
"$prefix/bin/hkdecoder-cli" --jsonl "$prefix/sample.jsonl" "$sample"
keys=$(head -n 1 "$prefix/sample.jsonl" | grep -oE '"[a-z_]+":' | tr -d '":')
[ -n "$keys" ] || fail "no JSON line from the sample log"
for key in $keys; do
    grep -qE "^       $key( |$)" <<<"$cli_page" || fail "hkdecoder-cli.1 does not explain $key"
    grep -q "\`$key\`" "$readme" || fail "the README does not explain $key"
done

echo "installed files, desktop entry, metainfo, file type, versions and manual pages: all good"
