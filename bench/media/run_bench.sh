#!/usr/bin/env bash
# Starts a throw-away stand-in, loads the thumbnail grid twice and stops the stand-in again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KIVELO_BUILD_DIR:-$root/build}
env_file="$build/media-bench.env"
"$root/scripts/backend" start --test --env-file "$env_file" >/dev/null
trap '"$root/scripts/backend" stop --env-file "$env_file" >/dev/null || true' EXIT
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a
mkdir -p "$build/bench"
QT_QPA_PLATFORM=offscreen "$1" | tee "$build/bench/media.md"
