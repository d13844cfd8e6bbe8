#!/usr/bin/env bash
# Usage: scripts/run-app.sh BUILD_DIR
# Starts the local development service on a free port (when it was built), runs the app against
# it and stops both on Ctrl-C. Without a display the app runs inside a virtual X server.
# The service and the app run in sessions of their own: the trap below stops them in order
# (the app first, it may still talk to the service), each by its pid.
set -euo pipefail

build_dir=${1:-build}
app="$build_dir/src/app/ZelvanVoice"
if [ ! -x "$app" ]; then
  echo "run-app: $app not found; build it first (make build)" >&2
  exit 1
fi

service_bin=""
for candidate in "$build_dir/zv-devservice" "$build_dir/tools/devservice/zv-devservice"; do
  if [ -x "$candidate" ]; then
    service_bin=$candidate
    break
  fi
done

# The sign-in page sends its code to zelvantone://auth: this user's desktop hands such URLs to the
# program just built (a second start passes the URL on to the running one).
bash "$(dirname "$0")/register-url-handler.sh" "$app"

work=$(mktemp -d /tmp/zv-run.XXXXXX)
service_pid=""
app_pid=""
wrapper_pid=""

cleanup() {
  trap - INT TERM EXIT
  if [ -n "$app_pid" ]; then
    kill -TERM "$app_pid" 2>/dev/null || true
  elif [ -n "$wrapper_pid" ]; then
    kill -TERM "$wrapper_pid" 2>/dev/null || true
  fi
  # Once the app has quit, xvfb-run ends by itself and stops its X server.
  if [ -n "$wrapper_pid" ]; then
    wait "$wrapper_pid" 2>/dev/null || true
  elif [ -n "$app_pid" ]; then
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap cleanup EXIT

if [ -n "$service_bin" ]; then
  setsid -w "$service_bin" --port 0 --port-file "$work/port" >"$work/devservice.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -s "$work/port" ]; then
    echo "run-app: zv-devservice did not report its port; its output:" >&2
    cat "$work/devservice.log" >&2 || true
    exit 1
  fi
  port=$(tr -dc '0-9' <"$work/port")
  export ZV_SERVICE_URL="http://127.0.0.1:$port"
  echo "run-app: development service on $ZV_SERVICE_URL"
else
  echo "run-app: zv-devservice not built; starting the app without a service"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app: no display; running under xvfb-run"
  # The X server would die at once from the terminal's Ctrl-C and take the app down with it, so
  # it runs in a session of its own; the wrapper records the app's pid, the trap stops the app,
  # and xvfb-run then ends and takes its X server with it.
  setsid -w xvfb-run -a sh -c 'echo $$ >"$0"; exec "$@"' "$work/app.pid" "$app" &
  wrapper_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/app.pid" ] && break
    kill -0 "$wrapper_pid" 2>/dev/null || break
    sleep 0.1
  done
  app_pid=$(cat "$work/app.pid" 2>/dev/null || true)
  status=0
  wait "$wrapper_pid" || status=$?
else
  setsid -w "$app" &
  app_pid=$!
  status=0
  wait "$app_pid" || status=$?
fi
app_pid=""
wrapper_pid=""
exit "$status"
