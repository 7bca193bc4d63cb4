#!/usr/bin/env bash
# Runs every page benchmark at ×1 and ×16 for a few rounds and prints the rows of the table "What the
# member waits for, page by page" in docs/benchmarks.md, ready to paste: each cell the median and the
# slowest of input → settled and of the longest block over every run of every round (a benchmark
# opens or steps several times per run; every one of them counts).
#
#   bench/page_table.sh [build folder]       (default: build-rel, as figures want a Release build)
#
# KIVELO_BENCH_ROUNDS (3), KIVELO_BENCH_SCALES ("1 16"), KIVELO_BENCH_ONLY (the page benchmarks) and
# KIVELO_BENCH_PARALLEL (2: two benchmarks at a time, each against its own stand-in) change the run.
# /proc/loadavg is read every five seconds meanwhile; its range is printed above the rows. Each run's
# own tables are kept in <build>/bench/<name>-x<scale>-r<round>.md, every figure in
# <build>/bench/pages/, the rows in <build>/bench/pages.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
rounds=${KIVELO_BENCH_ROUNDS:-3}
parallel=${KIVELO_BENCH_PARALLEL:-2}
read -r -a scales <<<"${KIVELO_BENCH_SCALES:-1 16}"
read -r -a names <<<"${KIVELO_BENCH_ONLY:-todos shopping chore_page notes calendar_page household meals mood albums dashboard}"
if ! [[ $rounds =~ ^[0-9]+$ ]] || ((rounds < 1 || rounds > 20)); then
  echo "page_table: KIVELO_BENCH_ROUNDS is a whole number from 1 to 20, not \"$rounds\"" >&2
  exit 2
fi
if ! [[ $parallel =~ ^[0-9]+$ ]] || ((parallel < 1 || parallel > 8)); then
  echo "page_table: KIVELO_BENCH_PARALLEL is a whole number from 1 to 8, not \"$parallel\"" >&2
  exit 2
fi
# shellcheck source=bench/bench_targets.sh
. "$root/bench/bench_targets.sh"
bench_build_targets page_table "$build"

out="$build/bench/pages"
rm -rf "$out"
mkdir -p "$out"
export KIVELO_BUILD_DIR="$build" KIVELO_SOURCE_DIR="$root"

# The load, every five seconds until the runs are over.
(
  while :; do
    printf '%s %s\n' "$(date -u +%H:%M:%S)" "$(cut -d' ' -f1-3 /proc/loadavg)"
    sleep 5
  done
) >"$out/loadavg.log" &
sampler=$!
trap 'kill "$sampler" 2>/dev/null || true' EXIT

# One run: its figures in a file of its own, so runs side by side never write into one file.
run_one() {
  local name=$1 scale=$2 round=$3
  if KIVELO_BENCH_SCALE=$scale KIVELO_BENCH_FIGURES="$out/$name-x$scale-r$round.tsv" \
    "$root/bench/with_backend.sh" "$name-x$scale-r$round" "$build/bench/$name/${name}_bench" >/dev/null 2>"$out/$name-x$scale-r$round.err"; then
    echo "page_table: $name ×$scale round $round done" >&2
  else
    echo "page_table: $name ×$scale round $round FAILED (see $build/bench/$name-x$scale-r$round.md and $out/$name-x$scale-r$round.err)" >&2
    touch "$out/failed-$name-x$scale-r$round"
  fi
}

started=$(date -u '+%d %B %Y, %H:%M')
for ((round = 1; round <= rounds; round++)); do
  for scale in "${scales[@]}"; do
    for name in "${names[@]}"; do
      while (($(jobs -rp | wc -l) >= parallel + 1)); do wait -n || true; done # the sampler is one job
      run_one "$name" "$scale" "$round" &
    done
  done
done
while (($(jobs -rp | wc -l) > 1)); do wait -n || true; done
kill "$sampler" 2>/dev/null || true
finished=$(date -u +%H:%M)

load=$(awk '{ if (NR == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 } END { printf "%.1f–%.1f", lo, hi }' "$out/loadavg.log")
{
  printf '%s–%s UTC, %d round(s), %d benchmark(s) at a time, /proc/loadavg (1 min) %s, %s cores.\n\n' \
    "$started" "$finished" "$rounds" "$parallel" "$load" "$(nproc)"
  printf '| page | step: input → settled | aim at ×1 (settled; block ≤ 50 ms at every size) |'
  for scale in "${scales[@]}"; do printf ' ×%s: settled, median / slowest | ×%s: longest block, median / slowest |' "$scale" "$scale"; done
  printf ' within its aim? |\n|---|---|---|'
  for _ in "${scales[@]}"; do printf -- '---|---|'; done
  printf -- '---|\n'
  # Every run's figures ("<step>: input to settled" and "<step>: longest block", unit "ms each"),
  # grouped by benchmark, step and scale; the rows in the order the benchmarks report their steps.
  # The figures are sorted by value before they are grouped (an album scroll alone gives tens of
  # thousands), each line numbered first so the rows keep the order they were reported in.
  for scale in "${scales[@]}"; do
    for f in "$out"/*-x"$scale"-r*.tsv; do
      [ -f "$f" ] && awk -F'\t' -v scale="$scale" '$4 == "ms each" { print scale "\t" $0 }' "$f"
    done
  done | awk '{ print NR "\t" $0 }' | sort -t"$(printf '\t')" -k5,5g | awk -F'\t' -v scales="${scales[*]}" '
    function page(b) {
      if (b == "todos") return "Todo"
      if (b == "chore page") return "Chores"
      if (b == "calendar page") return "Calendar"
      if (b == "albums") return "Album"
      return toupper(substr(b, 1, 1)) substr(b, 2)
    }
    # The values of a key arrive in ascending order.
    function cell(key,   n) {
      n = count[key]
      if (n == 0) return "–"
      # The middle value (the upper one of an even count), as the benchmarks take it.
      return num(middle(key)) " / " num(values[key, n]) " ms"
    }
    function middle(key) { return values[key, int(count[key] / 2) + 1] }
    function slowest(key) { return values[key, count[key]] }
    function num(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.0f", x) : sprintf("%.1f", x) }
    {
      line = $1 + 0; scale = $2; bench = $3; step = $4; value = $5 + 0
      kind = step ~ /: input to settled$/ ? "settled" : step ~ /: longest block$/ ? "block" : ""
      if (kind == "") next
      sub(/: (input to settled|longest block)$/, "", step)
      row = bench SUBSEP step
      if (!(row in first)) order[++rows] = row
      if (!(row in first) || line < first[row]) first[row] = line
      key = row SUBSEP scale SUBSEP kind
      values[key, ++count[key]] = value
    }
    END {
      # The rows in the order first reported (a few dozen rows: a plain insertion sort).
      for (i = 2; i <= rows; i++)
        for (j = i; j > 1 && first[order[j - 1]] > first[order[j]]; j--) { t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
      n = split(scales, s, " ")
      for (r = 1; r <= rows; r++) {
        split(order[r], part, SUBSEP)
        # A step that follows no input (the editor laying out the rest of a long note while the
        # member reads and types) has no settled aim: only its blocks count.
        aim = part[1] == "dashboard" ? 500 : part[2] ~ /^lay out the rest/ ? 0 : 150
        line = "| " page(part[1]) " | " part[2] " | " (aim > 0 ? "≤ " aim " ms" : "none: laid out behind the shown note, the window free") " |"
        verdict = ""
        for (i = 1; i <= n; i++) {
          settled = order[r] SUBSEP s[i] SUBSEP "settled"
          block = order[r] SUBSEP s[i] SUBSEP "block"
          line = line " " cell(settled) " | " cell(block) " |"
          # An aim holds in every run, the slowest included.
          if (count[block] > 0 && slowest(block) > 50) verdict = verdict (verdict == "" ? "" : "; ") "×" s[i] " blocks " num(slowest(block)) " ms"
          if (i == 1 && aim > 0 && count[settled] > 0 && slowest(settled) > aim) verdict = verdict (verdict == "" ? "" : "; ") "×" s[i] " settles " num(slowest(settled)) " ms"
        }
        print line " " (verdict == "" ? "yes" : "no: " verdict) " |"
      }
    }'
} >"$build/bench/pages.md"
cat "$build/bench/pages.md"
if compgen -G "$out/failed-*" >/dev/null; then
  echo "page_table: failed: $(cd "$out" && ls failed-* | sed 's/^failed-//' | tr '\n' ' ')" >&2
  exit 1
fi
