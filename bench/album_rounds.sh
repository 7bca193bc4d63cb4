#!/usr/bin/env bash
# Rounds of the album benchmark at one size (×16 by default), one after another, each against its own
# stand-in, and per round: the slowest scroll step (with what the window's thread did in it), the
# resident memory after the scroll to the end and its peak, and /proc/loadavg before, during (the
# highest, read every five seconds) and after. The aim: no step over 50 ms, at most 250 MiB after
# the end, in every round.
#
#   bench/album_rounds.sh [build folder]        (default: build-rel, as figures want a Release build)
#
# KIVELO_BENCH_ROUNDS (3) and KIVELO_BENCH_SCALE (16) change the run. Each round's whole table is kept
# in <build>/bench/album-rounds/r<round>.md. A round at ×16 took 6–9 minutes (stand-in, scroll,
# the second scroll and the revisit) on the shared machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
rounds=${KIVELO_BENCH_ROUNDS:-3}
scale=${KIVELO_BENCH_SCALE:-16}
if ! [[ $rounds =~ ^[0-9]+$ ]] || ((rounds < 1 || rounds > 20)); then
  echo "album_rounds: KIVELO_BENCH_ROUNDS is a whole number from 1 to 20, not \"$rounds\"" >&2
  exit 2
fi
scales=("$scale") # read by bench_build_targets
# shellcheck disable=SC2034
names=(albums) # read by bench_build_targets
# shellcheck source=bench/bench_targets.sh
. "$root/bench/bench_targets.sh"
bench_build_targets album_rounds "$build"

out="$build/bench/album-rounds"
rm -rf "$out"
mkdir -p "$out"
export KIVELO_BUILD_DIR="$build" KIVELO_SOURCE_DIR="$root"
load() { cut -d' ' -f1 /proc/loadavg; }

failed=0
printf '| round | slowest scroll step | memory after the end / peak | load before / highest / after |\n|---|---|---|---|\n'
for ((round = 1; round <= rounds; round++)); do
  before=$(load)
  (
    while :; do
      load
      sleep 5
    done
  ) >"$out/r$round.load" &
  sampler=$!
  if ! KIVELO_BENCH_SCALE=$scale "$root/bench/with_backend.sh" "album-rounds-r$round" \
    "$build/bench/albums/albums_bench" >"$out/r$round.md" 2>"$out/r$round.err"; then
    echo "album_rounds: round $round FAILED (see $out/r$round.err)" >&2
    failed=1
  fi
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  after=$(load)
  highest=$(sort -g "$out/r$round.load" | tail -1)
  # The benchmark's own lines: "| scroll steps to the end ... slowest N ms; ..." and
  # "| resident memory after the end | N MiB (peak N MiB) |".
  slowest=$(sed -n 's/^| scroll steps to the end.*slowest \([0-9.]*\) ms;.*/\1 ms/p' "$out/r$round.md")
  memory=$(sed -n 's/^| resident memory after the end | \([0-9.]*\) MiB (peak \([0-9.]*\) MiB) |$/\1 \/ \2 MiB/p' "$out/r$round.md")
  printf '| %d | %s | %s | %s / %s / %s |\n' "$round" "${slowest:-?}" "${memory:-?}" "$before" "${highest:-?}" "$after"
  # What the window's thread did in the slowest step (and the allocator's state after the end).
  sed -n 's/^| a slowest scroll step, the window.s thread in it | \(.*\) |$/    slowest steps: \1/p' "$out/r$round.md" | head -3
  sed -n 's/^| the allocator after the end | \(.*\) |$/    allocator after the end: \1/p' "$out/r$round.md"
done
exit "$failed"
