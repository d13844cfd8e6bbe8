#!/bin/sh
# Runs a test command inside a private D-Bus session with an unlocked Secret Service whose files
# live in a throw-away folder, never in the machine's own keyrings.
set -e
root=$(mktemp -d /tmp/zvkeyring.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -m 700 "$root/runtime"
export HOME="$root" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    exec "$@"
fi
dbus-run-session -- sh -c '
    printf "zv-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    ZV_SECRET_SERVICE=1 "$@"
' sh "$@"
