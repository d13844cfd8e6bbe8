#!/bin/sh
# Runs a test command on a private desktop: an Xvfb display, an openbox window manager, a private
# D-Bus session bus and the accessibility bus (at-spi-bus-launcher with its registry) on it. Nothing
# of the machine's own session is reached: HOME, XDG folders and the bus live in a throw-away folder.
# Every daemon runs in one process group of its own and is ended when the command ends, always.
# Without Xvfb or dbus-daemon the command runs as it is and the desktop tests skip (or fail when CI=true).
# On request the same group also holds a tray host (ZV_DESKTOP_TRAY=1: trayer, sets ZV_TEST_TRAY=1)
# and an unlocked Secret Service on the private bus (ZV_DESKTOP_KEYRING=1: gnome-keyring, sets
# ZV_SECRET_SERVICE=1).
set -e
root=$(mktemp -d /tmp/zvdesk.XXXXXX)
pgid=
cleanup() {
    if [ -n "$pgid" ]; then
        kill -TERM "-$pgid" 2>/dev/null || true
        i=0
        while kill -0 "-$pgid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -KILL "-$pgid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$root/runtime" "$root/config" "$root/state" "$root/data" "$root/cache"
export HOME="$root" XDG_RUNTIME_DIR="$root/runtime" XDG_CONFIG_HOME="$root/config" \
    XDG_STATE_HOME="$root/state" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v Xvfb >/dev/null || ! command -v dbus-daemon >/dev/null || [ ! -x "$launcher" ]; then
    exec "$@"
fi

# One process group (its own session) holds Xvfb, the bus, the accessibility bus and the window
# manager; it reports the display and the bus address through a pipe once both are up.
mkfifo "$root/ready.fifo"
setsid sh -c '
    root=$1; launcher=$2
    mkfifo "$root/display.fifo" "$root/bus.fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$root/display.fifo" \
        </dev/null >"$root/xvfb.log" 2>&1 &
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$root/bus" --print-address=4 \
        4>"$root/bus.fifo" </dev/null >"$root/dbus.log" 2>&1 &
    read -r display <"$root/display.fifo" || true
    read -r bus <"$root/bus.fifo" || true
    export DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS="$bus"
    if [ -n "$display" ] && [ -n "$bus" ]; then
        "$launcher" --launch-immediately </dev/null >"$root/atspi.log" 2>&1 &
        openbox --sm-disable </dev/null >"$root/openbox.log" 2>&1 &
        if [ "${ZV_DESKTOP_TRAY:-}" = 1 ] && command -v trayer >/dev/null; then
            trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
                </dev/null >"$root/trayer.log" 2>&1 &
        fi
        if [ "${ZV_DESKTOP_KEYRING:-}" = 1 ] && command -v gnome-keyring-daemon >/dev/null; then
            printf "zv-test" | gnome-keyring-daemon --foreground --unlock --components=secrets \
                >"$root/keyring.log" 2>&1 &
        fi
    fi
    printf "%s\n%s\n" "$display" "$bus" >"$root/ready.fifo"
    wait
' zvdesk "$root" "$launcher" </dev/null >/dev/null 2>&1 &
pgid=$!
# Should this script itself be killed (a test time-out), the watcher still ends the group.
(
    trap '' INT TERM
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill -KILL "-$pgid" 2>/dev/null || true
    rm -rf "$root"
) </dev/null >/dev/null 2>&1 &

{ read -r display; read -r bus; } <"$root/ready.fifo" || true
if [ -z "$display" ] || [ -z "$bus" ]; then
    echo "with-desktop: the private display or bus did not start" >&2
    cat "$root/xvfb.log" "$root/dbus.log" >&2 2>/dev/null || true
    exit 1
fi
export DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS="$bus"
unset WAYLAND_DISPLAY SESSION_MANAGER

# Runs the command given after its first two arguments every 0.1 s until it succeeds, at most 10 s;
# otherwise names what did not come up and shows the log file given.
ready_within_10s() {
    what=$1 log=$2
    shift 2
    i=0
    until "$@"; do
        i=$((i + 1))
        if [ $i -ge 100 ]; then
            echo "with-desktop: $what did not come up" >&2
            cat "$log" >&2 2>/dev/null || true
            return 1
        fi
        sleep 0.1
    done
}
a11y_bus_answers() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
window_manager_took_over() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
keyring_owns_its_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}
ready_within_10s "the accessibility bus" "$root/atspi.log" a11y_bus_answers || exit 1

# The window manager takes over the display a moment after it starts and sets the focus anew:
# a window a test has shown and activated before then loses its focus. It has taken over once it
# names its check window on the root window.
if command -v xprop >/dev/null; then
    ready_within_10s "the window manager" "$root/openbox.log" window_manager_took_over || exit 1
fi
if [ "${ZV_DESKTOP_TRAY:-}" = 1 ] && command -v trayer >/dev/null; then
    export ZV_TEST_TRAY=1
fi
if [ "${ZV_DESKTOP_KEYRING:-}" = 1 ] && command -v gnome-keyring-daemon >/dev/null; then
    # Ready once it owns its name on the bus.
    ready_within_10s "the keyring" "$root/keyring.log" keyring_owns_its_name && export ZV_SECRET_SERVICE=1
fi

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
export ZV_TEST_DESKTOP=1
"$@"
