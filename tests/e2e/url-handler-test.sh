#!/bin/sh
# The desktop entry that `make run` writes for zelvantone:// links: xdg-open finds it and starts
# the program with the link as its one argument. The program here records what it was given.
set -eu
script=$1
if ! command -v xdg-open >/dev/null || ! command -v xdg-mime >/dev/null; then
    if [ "${CI:-}" = true ]; then echo "FAIL: xdg-open or xdg-mime missing although CI=true"; exit 1; fi
    echo "SKIP: needs xdg-open and xdg-mime (xdg-utils)"; exit 0
fi
root=$(mktemp -d /tmp/zvurl.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/bin"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_DATA_DIRS="$root/none"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
# xdg-open asks the desktop entries for a scheme only when a display is named; the program
# started here opens none.
export DISPLAY="${DISPLAY:-:0}"
cat >"$root/bin/ZelvanVoice" <<PROGRAM
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$root/args"
PROGRAM
chmod +x "$root/bin/ZelvanVoice"
bash "$script" "$root/bin/ZelvanVoice"
link='zelvantone://auth?code=0123abcd&state=a%2Bb'
status=0
xdg-open "$link" || status=$?
if [ "$status" != 0 ]; then echo "FAIL: xdg-open exited with $status"; exit 1; fi
expected=$(printf '%s\n' 1 "$link")
if [ "$(cat "$root/args" 2>/dev/null)" != "$expected" ]; then
    echo "FAIL: the handler got:"; cat "$root/args" 2>/dev/null || echo "(nothing)"; exit 1
fi
echo "PASS"
