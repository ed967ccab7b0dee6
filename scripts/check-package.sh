#!/usr/bin/env bash
# Builds the Debian package as it ships (no sanitiser, only what it holds)
# and checks it the way Debian does: lintian without errors or warnings, the
# launcher with desktop-file-validate, the software-centre entry with
# appstreamcli, the manual page with man's own warnings.
#   scripts/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELKA_SKIP="tests;bench;server" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/zelka-ridad_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/zelka-ridad_*.deb)

lintian --fail-on error,warning --tag-display-limit 0 "$deb"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/zelka-ridad.desktop"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$contents/usr/share/man/man1/zelka-ridad.1.gz" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi
echo "Paquet vérifié : $deb"
