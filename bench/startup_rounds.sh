#!/usr/bin/env bash
# Start-up to first frame, several runs of the start-up benchmark one after another (each run starts a
# bare Qt Widgets window and the client's login page as child processes in turns, 15 of each, and
# gives each kind's median): per run the two medians and their difference, then the median of the
# runs' differences with its spread (lowest–highest) and /proc/loadavg. The aim: +40 ms over the
# bare window.
#
#   bench/startup_rounds.sh [build folder]      (default: build-rel, as figures want a Release build)
#
# KIVELO_BENCH_ROUNDS (7, at least 5) changes the number of runs. About ten seconds a run on a quiet
# machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
rounds=${KIVELO_BENCH_ROUNDS:-7}
if ! [[ $rounds =~ ^[0-9]+$ ]] || ((rounds < 5 || rounds > 50)); then
  echo "startup_rounds: KIVELO_BENCH_ROUNDS is a whole number from 5 to 50, not \"$rounds\"" >&2
  exit 2
fi
cmake --build "$build" --target app_shell_startup_benchmark >/dev/null
program=$(find "$build/bench/app_shell" -maxdepth 1 -type f -name app_shell_startup_benchmark | head -1)
[ -x "$program" ] || { echo "startup_rounds: no app_shell_startup_benchmark in $build/bench/app_shell" >&2; exit 1; }

load() { cut -d' ' -f1 /proc/loadavg; }
loads=()
diffs=()
printf '| run | bare window: median / slowest | login page: median / slowest | difference | load |\n|---|---|---|---|---|\n'
for ((run = 1; run <= rounds; run++)); do
  text=$(QT_QPA_PLATFORM=offscreen "$program")
  now=$(load)
  loads+=("$now")
  bare=$(sed -n 's/^ *bare Qt Widgets window *: \(.*\) ms$/\1/p' <<<"$text")
  login=$(sed -n 's/^ *login page (root) *: \(.*\) ms$/\1/p' <<<"$text")
  diff=$(sed -n 's/^ *login page - bare *: \([-+0-9.]*\) ms.*/\1/p' <<<"$text")
  if [ -z "$diff" ]; then
    echo "startup_rounds: run $run printed no difference:" >&2
    echo "$text" >&2
    exit 1
  fi
  diffs+=("${diff#+}")
  printf '| %d | %s ms | %s ms | %s ms | %s |\n' "$run" "$bare" "$login" "$diff" "$now"
done
# The median (the middle run; the upper middle one of an even count) and the spread of the runs.
printf '%s\n' "${diffs[@]}" | sort -g | awk -v n="$rounds" -v loads="$(printf '%s\n' "${loads[@]}" | sort -g | sed -n '1p;$p' | paste -sd' ')" '
  { d[NR] = $1 }
  END {
    split(loads, l, " ")
    printf "\nlogin page - bare window, median of %d runs: %+.1f ms (spread %+.1f to %+.1f ms; aim +40 ms); load %s–%s\n",
      n, d[int(n / 2) + 1], d[1], d[n], l[1], l[2]
  }'
