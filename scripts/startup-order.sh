#!/usr/bin/env bash
# Writes app/startup-order.txt: the functions and read-only data of libApp.so
# that a start runs through, up to the sign-in screen. The linker lays them
# out side by side (see app/CMakeLists.txt). Run after changes that move much
# of the start-up path; names that no longer exist are simply skipped.
#
#   scripts/startup-order.sh [build-dir]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v valgrind >/dev/null || { echo "valgrind est requis" >&2; exit 1; }

# One start to the sign-in screen, with every function of the library it
# enters and every screen file the engine loads.
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qml.import=true" \
  valgrind --tool=callgrind --demangle=no --dump-instr=no --compress-strings=no \
  --callgrind-out-file="$work/profile" "$build/bin/bench_startup" --app >/dev/null 2>"$work/log"

python3 - "$work/profile" "$work/log" "$build/bin/libApp.so" >"$here/app/startup-order.txt" <<'PY'
import re, subprocess, sys

profile, log, library = sys.argv[1:4]
names = []
seen = set()

def add(name):
    if name not in seen:
        seen.add(name)
        names.append(name)

# Functions, in the order the profile first names them.
objectFile = None
for line in open(profile, errors="replace"):
    if line.startswith("ob="):
        objectFile = line[3:].strip()
    elif line.startswith("fn=") and objectFile and objectFile.endswith("/libApp.so"):
        add(line[3:].strip())

# The compiled form of each screen file the engine loaded.
symbols = subprocess.run(["nm", "--defined-only", library], capture_output=True, text=True,
                         check=True).stdout.split("\n")
loaded = set(re.findall(r"qrc:/qt/qml/Zelka/App/([\w/]+)\.qml", open(log, errors="replace").read()))
mangled = {"_qt_qml_Zelka_App_" + path.replace("/", "_") + "_qml" for path in loaded}
for line in symbols:
    fields = line.split()
    if len(fields) != 3:
        continue
    name = fields[2]
    if any(part in name for part in mangled) and ("qmlData" in name or "unit" in name):
        add(name)
# Every class's meta-object tables: the start registers them all.
for line in symbols:
    fields = line.split()
    if len(fields) == 3 and re.search(r"qt_meta_(stringdata|data)_", fields[2]):
        add(fields[2])

print("\n".join(names))
PY
echo "$(wc -l <"$here/app/startup-order.txt") noms écrits dans app/startup-order.txt"
