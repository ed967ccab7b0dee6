#!/usr/bin/env bash
# Builds everything and runs every test headless, under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#   scripts/test.sh
# On a fresh Debian 12 machine it first installs the missing packages.
#
# The tests get a build of their own in build-san/ (ZELKA_SANITIZE=ON); the
# benchmarks are left out of it, since sanitised figures mean nothing.
# scripts/run.sh, the install and the benchmarks use build/, which has no
# sanitiser; the Debian package is built and checked in build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=ON -DZELKA_SKIP=bench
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
# keyring is started around the tests.
scripts/with-keyring.sh ctest --test-dir build-san --output-on-failure -j"$(nproc)"

# The Debian package, built without sanitiser as it ships, and checked as
# Debian checks packages.
bash scripts/check-package.sh
