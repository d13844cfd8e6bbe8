#!/usr/bin/env bash
# Usage: scripts/screenshots.sh BUILD_DIR
# Renders every window of the app offscreen and writes it to BUILD_DIR/screenshots/<name>.png.
# The app runs with its own throw-away home so that no real settings are read or written, and with
# the simulated keychain, which keeps the sample session the main window is shown to. The interface
# speaks the system's language as the program would (German for German, English otherwise):
# LANGUAGE=de or LANGUAGE=en chooses it.
set -euo pipefail

build_dir=${1:-build}
tool="$build_dir/src/app/zv-screenshots"
if [ ! -x "$tool" ]; then
  echo "screenshots: $tool not found; build it first (make build)" >&2
  exit 1
fi
out="$build_dir/screenshots"
mkdir -p "$out"
rm -f "$out"/*.png

sandbox=$(mktemp -d /tmp/zv-shots.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/config" "$sandbox/cache" "$sandbox/runtime" "$sandbox/zv"
chmod 700 "$sandbox"/*

env HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" \
  XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/runtime" ZV_HOME="$sandbox/zv" \
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software ZV_PLATFORM_KEYCHAIN=sim \
  "$tool" "$out"
echo "screenshots: written to $out"
