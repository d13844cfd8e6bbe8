#!/usr/bin/env bash
# Usage: scripts/register-url-handler.sh PROGRAM
# Makes PROGRAM this user's handler of zelvantone:// links (the sign-in page sends its code there):
# writes a desktop entry into $XDG_DATA_HOME/applications and sets it as the scheme's default.
set -euo pipefail

program=$(readlink -f "$1")
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"

# One argument of an Exec line as the desktop entry rules write it: quoted only when it holds a
# reserved character, with ", `, $ and \ escaped inside the quotes; then every backslash doubled
# for the string value the line is, and % written as %%.
exec_argument() {
  local arg=$1
  case "$arg" in
  *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?#\(\)\`]*)
    arg=${arg//\\/\\\\}
    arg=${arg//\"/\\\"}
    arg=${arg//\`/\\\`}
    arg=${arg//\$/\\\$}
    arg="\"$arg\""
    ;;
  esac
  arg=${arg//\\/\\\\}
  printf '%s' "${arg//%/%%}"
}

mkdir -p "$apps"
cat >"$apps/zelvanvoice-dev.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=ZelvanVoice (development build)
Exec=$(exec_argument "$program") %u
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/zelvantone;
DESKTOP
if command -v xdg-mime >/dev/null; then
  xdg-mime default zelvanvoice-dev.desktop x-scheme-handler/zelvantone || true
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$apps" 2>/dev/null || true
fi
