#!/usr/bin/env bash
# Usage: scripts/install-agent-clis.sh POINTER_FILE
# Installs the pinned command-line programs of the agent tools that the integration tests and the
# installer benchmark drive (Claude Code, Codex) with npm into a cache folder outside the clone,
# once per version pair, and writes that folder's node_modules/.bin path into POINTER_FILE.
# Without npm or the registry nothing is installed and POINTER_FILE names no folder: the tests
# that need the programs skip (or fail when CI=true). Always exits 0.
set -uo pipefail

pointer=${1:?pointer file}
claude_version=2.1.348
codex_version=0.177.3
: >"$pointer"

base=${ZV_AGENT_CLI_CACHE:-/var/cache/zv-npm}
if ! mkdir -p "$base" 2>/dev/null || [ ! -w "$base" ]; then
  base="$HOME/.cache/zv-npm"
  mkdir -p "$base" || exit 0
fi
prefix="$base/claude-$claude_version-codex-$codex_version"
bin="$prefix/node_modules/.bin"

if [ ! -x "$bin/claude" ] || [ ! -x "$bin/codex" ]; then
  if ! command -v npm >/dev/null; then
    echo "install-agent-clis: npm missing; the real agent-tool tests skip" >&2
    exit 0
  fi
  # One installer at a time per folder (parallel ctest runs share the cache).
  exec 9>"$base/.lock"
  flock 9
  if [ ! -x "$bin/claude" ] || [ ! -x "$bin/codex" ]; then
    mkdir -p "$prefix"
    if ! npm install --prefix "$prefix" --no-audit --no-fund --no-save --loglevel=error \
        "@anthropic-ai/claude-code@$claude_version" "@openai/codex@$codex_version" >"$base/install.log" 2>&1; then
      echo "install-agent-clis: npm install failed (see $base/install.log); the real agent-tool tests skip" >&2
      exit 0
    fi
  fi
fi
printf '%s\n' "$bin" >"$pointer"
exit 0
