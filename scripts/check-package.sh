#!/usr/bin/env bash
# Makes the Debian package from the optimised build that scripts/run.sh
# runs and scripts/test.sh tests (build/, no sanitiser), and checks it the
# way Debian does: lintian without errors or warnings, the launcher with
# desktop-file-validate, the software-centre entry with appstreamcli, the
# manual page with man's own warnings.
#   scripts/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# What the package holds; a build made by scripts/test.sh has them already.
cmake --build "$build" -j"$(nproc)" --target Runner zelka-dialogs App AppMedia AppCodes zelka-packaging-docs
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
