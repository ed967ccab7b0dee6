#!/usr/bin/env bash
# Builds the app and runs it against the local back end.
#   scripts/run.sh
# Set ZELKA_API_BASE_URL (for example https://api.example/api/v1) to use
# another back end instead; the local one is then not started. The
# marketplace's address is ZELKA_MARKETPLACE_URL. ZELKA_PLATFORM_ADMIN (an
# e-mail) makes that account a platform administrator of the local back end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Runner App ZelkaServer

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${ZELKA_API_BASE_URL:-}" ]; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/Zelka/dev-server"
    mkdir -p "$data"
    log="$data/server.log"
    admin_args=()
    [ -n "${ZELKA_PLATFORM_ADMIN:-}" ] && admin_args=(--platform-admin "$ZELKA_PLATFORM_ADMIN")
    build/bin/ZelkaServer --port 0 --db "$data/backend.sqlite" "${admin_args[@]}" >"$log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 100); do
        grep -q "Listening on" "$log" 2>/dev/null && break
        sleep 0.1
    done
    origin=$(sed -n 's/.*Listening on \(http[^ ]*\).*/\1/p' "$log" | head -n1)
    if [ -z "$origin" ]; then
        echo "Le serveur local n'a pas démarré (voir $log)" >&2
        exit 1
    fi
    export ZELKA_API_BASE_URL="$origin/api/v1"
    # The local back end also plays the marketplace's sign-in.
    export ZELKA_MARKETPLACE_URL="${ZELKA_MARKETPLACE_URL:-$origin}"
    echo "Serveur local : $ZELKA_API_BASE_URL"
fi

build/bin/Runner "$@"
