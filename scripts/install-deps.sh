#!/usr/bin/env bash
# Installs every Debian package the build, the tests and `make run` need.
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config clang-format git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-websockets-dev
  qt6-multimedia-dev qt6-speech-dev qt6-speech-flite-plugin qt6-svg-dev qt6-tools-dev qt6-l10n-tools
  qtkeychain-qt6-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtqml
  # libraries
  libopus-dev libsqlite3-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libsoxr-dev libpulse-dev libhidapi-dev libicu-dev
  nlohmann-json3-dev libutf8proc-dev libssl-dev libcld2-dev flite1-dev
  # X11 input synthesis and raw input, keyboard layouts, device hot-plug
  libx11-dev libx11-xcb-dev libxtst-dev libxi-dev libxcb-xinput-dev libxcb-xtest0-dev libxkbcommon-dev
  libxkbcommon-x11-dev xkb-data libudev-dev
  # Boost.Lockfree (header-only) for the real-time audio hand-off
  libboost-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # services the tests and the app run against
  xvfb xauth trayer openbox at-spi2-core xclip pulseaudio pulseaudio-utils dbus dbus-daemon dbus-bin dbus-x11 gnome-keyring libsecret-tools flite
  # the end-to-end tests: speech for the microphone, window geometry, a real browser
  espeak-ng x11-utils chromium
  fonts-inter bootstrap-icons
  # the mail backend hands messages to xdg-email
  xdg-utils zenity
)

# The agent tools' command-line programs (installed by npm for the integration tests) run on Node.
# A Node that brings its own npm counts: Debian's npm package conflicts with such builds.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
