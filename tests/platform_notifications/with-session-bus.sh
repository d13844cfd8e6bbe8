#!/bin/sh
# Runs a test command on a private session bus of its own (dbus-run-session ends the bus with the
# command). The bus activates nothing: the test brings its own notification service.
set -eu
if ! command -v dbus-run-session >/dev/null; then
    # The test reports the missing bus itself (skipped here, failed in CI).
    exec "$@"
fi
root=$(mktemp -d /tmp/zvbus.XXXXXX)
trap 'rm -rf "$root"' EXIT
cat >"$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
ZV_PRIVATE_SESSION_BUS=1 dbus-run-session --config-file="$root/bus.conf" -- "$@"
