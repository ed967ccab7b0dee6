#!/usr/bin/env bash
# Installs the build into a throwaway prefix, as a user does with
#   cmake --install build --prefix ~/.local
# and checks the desktop application it lays out: the program, its library,
# the library's modules and the dialog program side by side, the command on
# the PATH, a launcher that validates and names that command, the icon, and
# that the installed programs start from there (offscreen): Runner draws its
# first frame without ever loading Qt Widgets.
#   check_install.sh BUILD_DIR PROGRAM_DIR (relative to the prefix)
set -euo pipefail
build=$1
program_dir=$2
work=$(mktemp -d)
prefix="$work/pré fixe" # a space and an accent: the launcher must quote the command
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

program="$prefix/$program_dir/Runner"
[ -x "$program" ] || fail "Runner n'est pas installé dans $program_dir"
[ -f "$prefix/$program_dir/libApp.so" ] || fail "libApp.so n'est pas à côté de Runner"
# The modules libApp.so loads on first use (sound and camera, reading codes).
for module in libAppMedia.so libAppCodes.so; do
    [ -f "$prefix/$program_dir/$module" ] || fail "$module n'est pas à côté de libApp.so"
done
# The dialogs (open files, save as, print) run in a program of their own
# beside Runner; asked nothing, it says so in JSON.
dialogs="$prefix/$program_dir/zelka-dialogs"
[ -x "$dialogs" ] || fail "zelka-dialogs n'est pas à côté de Runner"
status=0
QT_QPA_PLATFORM=offscreen "$dialogs" </dev/null >"$work/dialogs.out" 2>"$work/dialogs.err" || status=$?
[ "$status" = 2 ] && grep -q '^{"error":"Demande invalide' "$work/dialogs.out" ||
    { cat "$work/dialogs.err" >&2; fail "zelka-dialogs ne démarre pas (code $status) : $(cat "$work/dialogs.out")"; }
# Qt Widgets is for the dialog program only: neither Runner nor libApp.so
# may load it at start.
for binary in "$program" "$prefix/$program_dir/libApp.so"; do
    needed=$(readelf -d "$binary") || fail "$(basename "$binary") illisible"
    ! grep -q 'NEEDED.*libQt6Widgets' <<<"$needed" || fail "$(basename "$binary") dépend de Qt Widgets"
done
[ "$(readlink -f "$prefix/bin/zelka-ridad")" = "$(readlink -f "$program")" ] ||
    fail "la commande bin/zelka-ridad ne mène pas à Runner"
for icon in scalable/apps/zelka-ridad.svg 48x48/apps/zelka-ridad.png 256x256/apps/zelka-ridad.png; do
    [ -f "$prefix/share/icons/hicolor/$icon" ] || fail "icône absente : $icon"
done
for doc in metainfo/ci.zelka_ridad.ZelkaRidad.metainfo.xml man/man1/zelka-ridad.1.gz \
    doc/zelka-ridad/copyright doc/zelka-ridad/changelog.gz; do
    [ -f "$prefix/share/$doc" ] || fail "document absent : $doc"
done

launcher="$prefix/share/applications/zelka-ridad.desktop"
[ -f "$launcher" ] || fail "lanceur absent"
desktop-file-validate "$launcher" || fail "le lanceur ne se valide pas"
grep -qxF "Exec=\"$prefix/bin/zelka-ridad\"" "$launcher" || fail "Exec ne nomme pas la commande installée : $(grep ^Exec "$launcher")"
grep -qxF "TryExec=$prefix/bin/zelka-ridad" "$launcher" || fail "TryExec ne nomme pas la commande installée"
grep -qxF "Icon=zelka-ridad" "$launcher" || fail "Icon ne nomme pas l'icône installée"

# Started through the command, as the launcher does, with data of its own.
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software ZELKA_DATA_DIR="$work/data" \
    QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
    "$prefix/bin/zelka-ridad" >"$work/out.log" 2>"$work/err.log" &
pid=$!
# A minute on a quiet machine, times the tests' time scale (the same default
# as tests/common/deadline.h).
tries=$(awk -v scale="${ZELKA_TEST_TIME_SCALE:-5}" 'BEGIN { scale += 0; if (scale <= 0) scale = 5; print int(600 * scale) }')
for _ in $(seq 1 "$tries"); do
    grep -q "Frame rendered" "$work/err.log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/err.log" >&2; fail "le programme installé s'est arrêté"; }
    sleep 0.1
done
grep -q "Frame rendered" "$work/err.log" || { cat "$work/err.log" >&2; fail "aucune image affichée"; }
grep -qF "$prefix/$program_dir/libApp.so" "/proc/$pid/maps" ||
    fail "le programme installé n'a pas chargé la bibliothèque installée"
! grep -q "libQt6Widgets" "/proc/$pid/maps" || fail "le programme installé a chargé Qt Widgets"
echo "installation correcte : $prefix"
