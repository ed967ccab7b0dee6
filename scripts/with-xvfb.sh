#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb), under Qt's X11 platform, so
# the app's windows and the dialog program meet a real window system rather
# than the offscreen platform: X11 reads options of its own from a program's
# command line, takes keyboard focus away when a window opens and gives it
# back when it closes.
#
#   scripts/with-xvfb.sh ctest -R x11
#
# The server picks a free display itself (-displayfd), so several runs side
# by side never meet; it is stopped when the command ends.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 <commande> [arguments...]" >&2
    exit 64
fi
command -v Xvfb >/dev/null || { echo "Xvfb manque (paquet xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# 24-bit colour, like a desktop; no listening on TCP.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb ne démarre pas" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb ne donne pas d'écran" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
