# Sourced by the scripts that run several benchmarks: checks the scales asked for and builds the
# stand-in and the named benchmarks in the build folder.
#
#   bench_build_targets <script name> <build folder>     (reads the arrays `scales` and `names`)
bench_build_targets() {
  local tool=$1 build=$2 scale name
  for scale in "${scales[@]}"; do
    if ! [[ $scale =~ ^[0-9]+$ ]] || ((scale < 1 || scale > 64)); then
      echo "$tool: a scale is a whole number from 1 to 64, not \"$scale\"" >&2
      exit 2
    fi
  done
  local targets=(kivelo-devbackend)
  for name in "${names[@]}"; do
    if [ ! -f "$root/bench/$name/CMakeLists.txt" ]; then
      echo "$tool: no benchmark \"$name\" in bench/" >&2
      exit 2
    fi
    targets+=("${name}_bench")
  done
  cmake --build "$build" --target "${targets[@]}" >/dev/null
}
