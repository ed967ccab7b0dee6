#!/usr/bin/env bash
# Builds everything and runs every test headless.
#   scripts/test.sh
# On a fresh Debian 12 machine it first installs the missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Tokens go to a real Secret Service: a private D-Bus session with a throwaway
# keyring is started around the tests.
scripts/with-keyring.sh ctest --test-dir build --output-on-failure -j"$(nproc)"
