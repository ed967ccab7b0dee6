#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the app and the tests need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-pdf-dev qt6-charts-dev
  qt6-multimedia-dev qt6-svg-dev qt6-l10n-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtcore
  qml6-module-qtqml-workerscript qml6-module-qtquick-dialogs qml6-module-qttest
  qml6-module-qtquick-shapes
  qml6-module-qtmultimedia qml6-module-qtcharts qml6-module-qtquick-pdf
  qml6-module-qt5compat-graphicaleffects
  libqt6sql6-sqlite libsqlite3-dev libqt6svg6
  qcoro-qt6-dev qtkeychain-qt6-dev libqrencode-dev libzxing-dev lld lld-15
  fonts-noto-core fonts-noto-color-emoji
  # The documents' Chinese, Japanese and Korean letters.
  fonts-noto-cjk
  dbus gnome-keyring libsecret-1-0
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-translations-l10n
  xvfb desktop-file-utils
  # The tests under a real window system (tests/x11): an X server of their
  # own, and a keyboard that goes through it.
  xauth xdotool
  # Their pictures of the screen (ZELKA_X11_SHOTS): xwd grabs the X server's
  # root window, netpbm's tools crop it and write it as a PNG.
  x11-apps netpbm
  # The package's checks: Debian's own (lintian), the software-centre
  # entry's (appstream) and the manual page's (man-db).
  lintian appstream man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
