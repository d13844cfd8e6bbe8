#!/bin/sh
# Runs a test command inside a private D-Bus session with an unlocked Secret Service whose files
# live in a throw-away folder, never in the machine's own keyrings.
#
# Every process started here is ended here, however the run ends: the bus and the keyring each
# run in their own process group with the parent-death signal set (so even a SIGKILL of this
# script takes them down, and the test with them), and on exit both groups are killed by pid
# and waited for. The bus
# activates nothing by itself: a keyring it started on demand would be nobody's child to end.
set -eu

root=$(mktemp -d /tmp/zvkeyring.XXXXXX)
bus_pid=""
keyring_pid=""
test_pid=""

stop_services() {
    status=$?
    trap - EXIT
    if [ -n "$test_pid" ]; then
        kill -KILL "$test_pid" 2>/dev/null || true
        wait "$test_pid" 2>/dev/null || true
    fi
    for pid in $keyring_pid $bus_pid; do
        kill -KILL "-$pid" 2>/dev/null || true
    done
    for pid in $keyring_pid $bus_pid; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$root"
    exit "$status"
}
trap stop_services EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -m 700 "$root/runtime" "$root/bus"
export HOME="$root" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"

if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null ||
    ! command -v setpriv >/dev/null; then
    # The test reports the missing service itself (skipped here, failed in CI).
    "$@"
    exit $?
fi

# The session bus: no service folders, so no activation.
cat >"$root/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
mkfifo "$root/bus-address"
# Started in the background without job control, setsid and setpriv exec in place: $! is the
# daemon itself, the leader of its own process group.
setsid setpriv --pdeathsig KILL dbus-daemon --config-file="$root/bus.conf" --nofork --nosyslog \
    --print-address=3 3>"$root/bus-address" >"$root/bus.log" 2>&1 &
bus_pid=$!
read -r address <"$root/bus-address" || true
if [ -z "$address" ]; then
    echo "with-secret-service: the session bus did not start:" >&2
    cat "$root/bus.log" >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

printf "zv-test" | setsid setpriv --pdeathsig KILL gnome-keyring-daemon --foreground --unlock \
    --components=secrets >"$root/keyring.log" 2>&1 &
keyring_pid=$!

# The keyring prints nothing in the foreground: it is ready once it owns its name on the bus.
# Bounded at 10 s; a keyring that never comes leaves the variable unset and the test says so.
tries=0
while [ "$tries" -lt 200 ]; do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"; then
        export ZV_SECRET_SERVICE=1
        break
    fi
    if ! kill -0 "$keyring_pid" 2>/dev/null; then
        break
    fi
    tries=$((tries + 1))
    sleep 0.05
done
if [ "${ZV_SECRET_SERVICE:-}" != 1 ]; then
    echo "with-secret-service: the keyring did not come up:" >&2
    cat "$root/keyring.log" >&2
fi

# Not exec: this script stays the parent so that its exit trap ends both services. The test runs
# in the background so that a signal to this script is handled at once, not after the test.
setpriv --pdeathsig KILL "$@" &
test_pid=$!
status=0
wait "$test_pid" || status=$?
test_pid=""
exit "$status"
