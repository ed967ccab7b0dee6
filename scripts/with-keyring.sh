#!/usr/bin/env bash
# Runs a command with a D-Bus session bus and an unlocked GNOME keyring, so code
# that stores secrets through the Secret Service can be exercised headless
# (CI, containers, root without a login session).
#
#   scripts/with-keyring.sh ctest --test-dir build
#
# When a Secret Service is already reachable on the current session bus the
# command simply runs there. Otherwise a private bus and a throwaway keyring
# (empty password, its own data folder) are started for the command and torn
# down afterwards; the user's real keyrings are never touched. If the keyring
# cannot start, the command still runs: tests that need it skip themselves.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 <commande> [arguments...]" >&2
    exit 64
fi

secret_service_running() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 1
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"
}

if secret_service_running; then
    exec "$@"
fi

# First pass: re-enter this script inside a fresh session bus. The marker keeps
# the inner pass from starting yet another bus.
if [ -z "${ZELKA_KEYRING_SESSION:-}" ]; then
    if ! command -v dbus-run-session >/dev/null; then
        echo "with-keyring: dbus-run-session introuvable, lancement sans coffre sécurisé" >&2
        exec "$@"
    fi
    export ZELKA_KEYRING_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

keyring_home=$(mktemp -d "${TMPDIR:-/tmp}/zelka-keyring.XXXXXX")
chmod 700 "$keyring_home"
daemon_pid=""

cleanup() {
    if [ -n "$daemon_pid" ]; then
        kill "$daemon_pid" 2>/dev/null || true
        wait "$daemon_pid" 2>/dev/null || true
    fi
    rm -rf "$keyring_home"
}
trap cleanup EXIT

start_keyring() {
    command -v gnome-keyring-daemon >/dev/null || return 1
    # The daemon keeps its keyring files under XDG_DATA_HOME and its control
    # socket under XDG_RUNTIME_DIR; both point into the throwaway folder so
    # neither a missing /run/user/<uid> nor an existing login keyring matters.
    mkdir -p "$keyring_home/data/keyrings" "$keyring_home/run"
    chmod 700 "$keyring_home/run" "$keyring_home/data/keyrings"
    # A plain-text, empty-password "login" keyring set as the default
    # collection: without one the daemon would ask a (missing) prompter to
    # create it on the first write.
    printf '[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n' \
        >"$keyring_home/data/keyrings/login.keyring"
    printf 'login' >"$keyring_home/data/keyrings/default"
    XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/run" \
        gnome-keyring-daemon --foreground --unlock --components=secrets \
        --control-directory="$keyring_home/run/keyring" \
        < <(printf '') >/dev/null 2>"$keyring_home/daemon.log" &
    daemon_pid=$!
    for _ in $(seq 1 50); do
        secret_service_running && return 0
        kill -0 "$daemon_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

if ! start_keyring; then
    echo "with-keyring: le trousseau GNOME n'a pas pu démarrer, lancement sans coffre sécurisé" >&2
    [ -s "$keyring_home/daemon.log" ] && sed 's/^/with-keyring: /' "$keyring_home/daemon.log" >&2
fi

set +e
"$@"
status=$?
set -e
exit "$status"
