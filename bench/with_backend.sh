#!/usr/bin/env bash
# Runs one benchmark against a throw-away stand-in: with_backend.sh <name> <benchmark executable>.
# The stand-in starts on free ports, its environment goes to the benchmark, and it is stopped
# again whatever happens; the figures are kept in build/bench/<name>.md.
set -euo pipefail
name=$1
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KIVELO_BUILD_DIR:-$root/build}
env_file="$build/$name-bench.env"
"$root/scripts/backend" start --test --env-file "$env_file" >/dev/null
trap '"$root/scripts/backend" stop --env-file "$env_file" >/dev/null || true' EXIT
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a
mkdir -p "$build/bench"
QT_QPA_PLATFORM=offscreen "$@" | tee "$build/bench/$name.md"
