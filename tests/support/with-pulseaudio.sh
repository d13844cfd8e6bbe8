#!/bin/sh
# Runs a test command against a private PulseAudio daemon whose socket, state and cookie live in a
# throw-away folder, never the machine's own sound server. It offers one microphone fed through a
# pipe (float 48 kHz mono, "zv_test_mic") and one sink that plays into nothing ("zv_test_sink").
# The daemon runs in its own process group and is ended by pid when the command ends, always.
set -e
root=$(mktemp -d /tmp/zvpulse.XXXXXX)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill -TERM "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -KILL "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$root/runtime" "$root/config" "$root/state"
export HOME="$root" XDG_RUNTIME_DIR="$root/runtime" XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state"
if ! command -v pulseaudio >/dev/null; then
    exec "$@"
fi
cat > "$root/default.pa" <<PA
.fail
load-module module-native-protocol-unix auth-anonymous=1 socket=$root/native
load-module module-pipe-source source_name=zv_test_mic file=$root/mic.fifo format=float32le rate=48000 channels=1
load-module module-null-sink sink_name=zv_test_sink rate=48000 channels=2
set-default-source zv_test_mic
set-default-sink zv_test_sink
PA
# setsid gives the daemon a process group of its own, so nothing it starts outlives the test.
setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --log-target=file:"$root/pulse.log" -F "$root/default.pa" </dev/null >/dev/null 2>&1 &
pid=$!
# Should this script itself be killed (a test time-out), the watcher still ends the daemon.
(
    trap '' INT TERM
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill -KILL "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
    rm -rf "$root"
) </dev/null >/dev/null 2>&1 &
export PULSE_SERVER="unix:$root/native"
i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -ge 100 ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "with-pulseaudio: the private sound server did not start" >&2
        cat "$root/pulse.log" >&2 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
export ZV_TEST_PULSE=1 ZV_TEST_PULSE_MIC_FIFO="$root/mic.fifo" ZV_TEST_PULSE_MIC=zv_test_mic ZV_TEST_PULSE_SINK=zv_test_sink
"$@"
