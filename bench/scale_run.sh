#!/usr/bin/env bash
# Runs every list benchmark at ×1, ×4 and ×16 of the rows it seeds (KIVELO_BENCH_SCALE) and prints
# one table: each measured step's figures side by side and their growth from ×1 to ×16. A step that
# grows faster than the rows (a ratio above 16) does work per row somewhere it should not.
#
#   bench/scale_run.sh [build folder]        (default: build-release, as figures want a Release build)
#
# KIVELO_BENCH_SCALES ("1 4 16") and KIVELO_BENCH_ONLY (e.g. "todos shopping") narrow the run. Each
# benchmark runs against a throw-away stand-in of its own (bench/with_backend.sh); its own tables are
# kept in <build>/bench/<name>-x<scale>.md, the table below in <build>/bench/scale.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
read -r -a scales <<<"${KIVELO_BENCH_SCALES:-1 4 16}"
read -r -a names <<<"${KIVELO_BENCH_ONLY:-todos shopping notes meals albums household chore_page chores calendar_page calendar_read calendar_view mood dashboard}"
# shellcheck source=bench/bench_targets.sh
. "$root/bench/bench_targets.sh"
bench_build_targets scale_run "$build"

out="$build/bench/scale"
rm -rf "$out"
mkdir -p "$out"
export KIVELO_BUILD_DIR="$build" KIVELO_SOURCE_DIR="$root"
failed=()
for scale in "${scales[@]}"; do
  figures="$out/x$scale.tsv"
  : >"$figures"
  for name in "${names[@]}"; do
    echo "scale_run: $name ×$scale" >&2
    start=$(date +%s.%N)
    if KIVELO_BENCH_SCALE=$scale KIVELO_BENCH_FIGURES="$figures" \
      "$root/bench/with_backend.sh" "$name-x$scale" "$build/bench/$name/${name}_bench" >/dev/null; then
      # The whole run: the stand-in's start, the seeding at this size and every measured step.
      printf '%s\twhole run (stand-in, seed, steps)\t%.1f\ts\n' "$name" "$(awk -v from="$start" -v to="$(date +%s.%N)" 'BEGIN { print to - from }')" \
        >>"$figures"
    else
      failed+=("$name ×$scale")
    fi
  done
done

# One row per benchmark and step, in the order the first scale reported them.
files=()
for scale in "${scales[@]}"; do files+=("$out/x$scale.tsv"); done
{
  printf '| benchmark | step |'
  for scale in "${scales[@]}"; do printf ' ×%s |' "$scale"; done
  printf ' ×%s/×%s |\n|---|---|' "${scales[-1]}" "${scales[0]}"
  for _ in "${scales[@]}"; do printf -- '---|'; done
  printf -- '---|\n'
  awk -F'\t' -v n="${#scales[@]}" '
    BEGIN { for (i = 1; i < ARGC; i++) column[ARGV[i]] = i }
    $4 == "ms each" { next } # every run of a step; this table compares the medians
    {
      file = column[FILENAME]
      key = $1 FS $2
      if (!(key in seen)) { seen[key] = 1; order[++rows] = key; unit[key] = $4 }
      value[key, file] = $3
    }
    END {
      for (r = 1; r <= rows; r++) {
        key = order[r]
        split(key, part, FS)
        line = "| " part[1] " | " part[2] " |"
        for (f = 1; f <= n; f++) line = line (((key, f) in value) ? " " value[key, f] " " unit[key] : " –") " |"
        ratio = "–"
        if (((key, 1) in value) && ((key, n) in value) && value[key, 1] > 0) ratio = sprintf("%.1f", value[key, n] / value[key, 1])
        print line " " ratio " |"
      }
    }' "${files[@]}"
} >"$build/bench/scale.md"
cat "$build/bench/scale.md"
if [ ${#failed[@]} -gt 0 ]; then
  echo "scale_run: failed: ${failed[*]} (their output: $build/bench/<name>-x<scale>.md)" >&2
  exit 1
fi
