#!/usr/bin/env bash
# Builds everything and runs every test headless twice: under AddressSanitizer
# and UndefinedBehaviorSanitizer, then in the optimised build that users run.
#   scripts/test.sh
# On a fresh Debian 12 machine it first installs the missing packages.
#
# build-san/ (ZELKA_SANITIZE=ON, -Og) finds memory faults and undefined
# behaviour. build/ is the build scripts/run.sh, the install and the Debian
# package use (RelWithDebInfo, -O2): the compiler's optimiser has broken
# code there that ran cleanly at -Og, so the suite runs in it too, and the
# package is made from it. The benchmarks are built in build/ only, where
# the tests run each once in its short mode (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=ON
cmake --build build-san -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Qt keeps caches for the whole process that it never frees: a leak check
# would report only those, so it is off. Any other finding ends the program
# with a report, and so fails its test. Stack frames used after their
# function returned and globals read before their initialisation are looked
# for too. A finding exits with a code of its own, so a child program that
# tests expect to fail with 1 or 2 cannot pass for one that failed that way.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
# Tokens go to a real Secret Service: a private D-Bus session with a throwaway
# keyring is started around each run of the tests.
echo "== Tests, sanitised build (build-san/)"
scripts/with-keyring.sh ctest --test-dir build-san --output-on-failure -j"$(nproc)"

# The back end's own tests, the replays of the readers' fuzz findings and the
# rules read off the sources ask the same of both builds and ran above; the
# optimised build runs everything that drives the app, the host and their
# child programs (every screen, tests/x11, the crash children), which is
# where the optimiser has mattered.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SKIP="tests/server;tests/fuzz;tests/source"
cmake --build build -j"$(nproc)"
echo "== Tests, optimised build as it ships (build/)"
scripts/with-keyring.sh ctest --test-dir build --output-on-failure -j"$(nproc)"

# The Debian package, made from the optimised build, and checked as Debian
# checks packages.
bash scripts/check-package.sh
