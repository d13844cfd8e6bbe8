#!/bin/sh
# The private desktop of the end-to-end test: a PulseAudio daemon with the pipe-fed microphone,
# and on it Xvfb, openbox, a session bus with the accessibility bus, a tray host and an unlocked
# keyring, all ended when the test ends.
here=$(dirname "$0")
support=$here/../support
export ZV_DESKTOP_TRAY=1 ZV_DESKTOP_KEYRING=1
exec "$support/with-pulseaudio.sh" "$support/with-desktop.sh" "$@"
