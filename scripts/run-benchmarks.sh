#!/usr/bin/env bash
# Usage: scripts/run-benchmarks.sh BUILD_DIR
# Runs every benchmark program in BUILD_DIR/bench and prints its figures. Exits non-zero when
# one of them fails.
set -uo pipefail

build_dir=${1:-build}
bench_dir="$build_dir/bench"

programs=()
if [ -d "$bench_dir" ]; then
  for f in "$bench_dir"/*; do
    [ -f "$f" ] && [ -x "$f" ] && programs+=("$f")
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "run-benchmarks: no benchmark programs in $bench_dir yet; nothing to run."
  exit 0
fi

# Benchmarks get a throw-away home, as tests do.
sandbox=$(mktemp -d /tmp/zv-bench.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/config" "$sandbox/cache" "$sandbox/runtime" "$sandbox/zv"
chmod 700 "$sandbox"/*

failed=0
# Benchmarks of desktop facilities run on the private desktop the desktop tests use.
root_dir=$(cd "$(dirname "$0")/.." && pwd)
for p in "${programs[@]}"; do
  echo "== $(basename "$p")"
  wrapper=()
  display=()
  case "$(basename "$p")" in
    field_bench) wrapper=("$root_dir/tests/support/with-desktop.sh") ;;
    # Draws real windows on the private desktop's display (with its tray).
    idle_cost_bench) wrapper=(env ZV_DESKTOP_TRAY=1 "$root_dir/tests/support/with-desktop.sh")
      display=(ZV_BENCH_DISPLAY=1) ;;
    # Holds the main window on the display as the program does (its scene graph included).
    memory_bench) wrapper=(env ZV_DESKTOP_TRAY=1 "$root_dir/tests/support/with-desktop.sh")
      display=(ZV_BENCH_DISPLAY=1) ;;
    # Dictates into a window on the private desktop, from the pipe-fed microphone.
    dictation_latency_bench) wrapper=("$root_dir/tests/support/with-pulseaudio.sh" "$root_dir/tests/support/with-desktop.sh")
      display=(ZV_BENCH_DISPLAY=1) ;;
  esac
  if ! "${wrapper[@]}" env "${display[@]}" HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" \
    XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/runtime" ZV_HOME="$sandbox/zv" \
    QT_QPA_PLATFORM="$([ ${#display[@]} -gt 0 ] && echo xcb || echo offscreen)" "$p"; then
    echo "run-benchmarks: $(basename "$p") failed" >&2
    failed=1
  fi
done
exit "$failed"
