#!/usr/bin/env bash
# Builds the Debian package from a build and checks its control fields and contents.
# Usage: check_package.sh BUILD_DIR CPACK VERSION
set -euo pipefail
build=$1 cpack=$2 version=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$out/cpack.log")"
debs=("$out"/hkdecoder_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $(ls "$out")"
deb=${debs[0]}
[ "$(basename "$deb")" = "hkdecoder_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file named $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = hkdecoder ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = hamradio ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 3 ] || fail "description too short: $description"
# Computed from the programs' libraries, plus the window-system plugins Qt loads itself and the
# libraries the programs load when first needed.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/ .*//')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 \
    libqt6svgwidgets6 qt6-qpa-plugins libpq5 libcurl4; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
expected="./usr/bin/hkdecoder
./usr/bin/hkdecoder-cli
./usr/share/applications/org.hkdecoder.hkdecoder.desktop
./usr/share/doc/hkdecoder/copyright
./usr/share/icons/hicolor/scalable/apps/org.hkdecoder.hkdecoder.svg
./usr/share/man/man1/hkdecoder-cli.1.gz
./usr/share/man/man1/hkdecoder.1.gz
./usr/share/metainfo/org.hkdecoder.hkdecoder.metainfo.xml
./usr/share/mime/packages/hkdecoder.xml"
[ "$contents" = "$expected" ] || fail "package contents differ:
$(diff <(echo "$expected") <(echo "$contents"))"

echo "$(basename "$deb"): Section $(field Section); Depends: $depends"
