#!/usr/bin/env bash
# Starts a throw-away stand-in, runs the todo page benchmark against it and stops it again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KIVELO_BUILD_DIR:-$root/build}
env_file="$build/todos-bench.env"
"$root/scripts/backend" start --test --env-file "$env_file" >/dev/null
trap '"$root/scripts/backend" stop --env-file "$env_file" >/dev/null || true' EXIT
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a
mkdir -p "$build/bench"
"$1" | tee "$build/bench/todos.md"
