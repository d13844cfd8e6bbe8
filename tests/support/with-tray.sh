#!/bin/sh
# Runs a test command on a private display with a system tray: an Xvfb display and trayer as the
# tray host, in one process group of their own that is ended when the command ends, always. Sets
# ZV_TEST_TRAY=1. Without Xvfb or trayer the command runs as it is and the tray tests skip (or fail
# when CI=true).
set -e
root=$(mktemp -d /tmp/zvtray.XXXXXX)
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
if ! command -v Xvfb >/dev/null || ! command -v trayer >/dev/null; then
    exec "$@"
fi

mkfifo "$root/ready.fifo"
setsid sh -c '
    root=$1
    mkfifo "$root/display.fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$root/display.fifo" \
        </dev/null >"$root/xvfb.log" 2>&1 &
    read -r display <"$root/display.fifo" || true
    if [ -n "$display" ]; then
        DISPLAY=":$display" trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
            </dev/null >"$root/trayer.log" 2>&1 &
    fi
    printf "%s\n" "$display" >"$root/ready.fifo"
    wait
' zvtray "$root" </dev/null >/dev/null 2>&1 &
pgid=$!
# Should this script itself be killed (a test time-out), the watcher still ends the group.
(
    trap '' INT TERM
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill -KILL "-$pgid" 2>/dev/null || true
    rm -rf "$root"
) </dev/null >/dev/null 2>&1 &

read -r display <"$root/ready.fifo" || true
if [ -z "$display" ]; then
    echo "with-tray: the private display did not start" >&2
    cat "$root/xvfb.log" >&2 2>/dev/null || true
    exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY SESSION_MANAGER
export ZV_TEST_TRAY=1
"$@"
