#!/usr/bin/env bash
# A whole clean of a populated device through the touch application (headless,
# scripted: tap Clean, wait for the completion alert) against the same clean
# by "iOS8_Sweepora -clean" on a twin device made the same way. Each is run
# RUNS times (3 by default), every run on a freshly populated image, and the
# best wall-clock time of each and their ratio are reported; the touch
# application's time includes its start and its first frames.
#
#   benchmarks/touch-clean-bench.sh [RUNS]
#
# Builds a release build in build-bench (SWEEPORA_BENCH_BUILD to choose
# another); the images are removed when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
if [ -z "${SWEEPORA_BENCH_NO_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target iOS8_Sweepora sw_resources make-device >/dev/null
fi
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT

script='tap @CLEANBTN
wait-for ~@CLEANUPCOMPLETED 3600
'

# Runs one clean inside a fresh populated image; prints its microseconds.
one_run() {
  local kind=$1 image="$work/image-$1"
  rm -rf --one-file-system "$image"
  "$build/make-device" --populate "$image" >/dev/null
  mkdir -p "$image/private/var/tmp"
  printf "%s" "$script" >"$image/private/var/tmp/touch-clean.txt"
  tools/device-run --app "$build/Sweepora.app" "$image" -- /usr/bin/bash -c '
    start=$EPOCHREALTIME
    if [ "$1" = touch ]; then
      SWEEPORA_UI_SCRIPT=/private/var/tmp/touch-clean.txt /Applications/Sweepora.app/iOS8_Sweepora >/dev/null 2>&1 || exit 1
    else
      /Applications/Sweepora.app/iOS8_Sweepora -clean >/dev/null 2>&1 || exit 1
    fi
    end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
  ' bench "$kind"
}

best() { sort -n | head -1; }

command_times=() touch_times=()
for ((i = 0; i < runs; i++)); do
  command_times+=("$(one_run command)")
  touch_times+=("$(one_run touch)")
done
command_best=$(printf '%s\n' "${command_times[@]}" | best)
touch_best=$(printf '%s\n' "${touch_times[@]}" | best)
awk -v c="$command_best" -v t="$touch_best" -v n="$runs" 'BEGIN {
  printf "%-44s best %9.1f ms (%d runs)\n", "iOS8_Sweepora -clean", c / 1000, n
  printf "%-44s best %9.1f ms (%d runs)\n", "touch application: Clean to the alert", t / 1000, n
  printf "%-44s %9.3f (aim: at most 1.1)\n", "ratio touch / command", t / c
}'
