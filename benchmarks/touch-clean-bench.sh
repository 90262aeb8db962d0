#!/usr/bin/env bash
# A whole clean of a populated device through the touch application against
# the same clean by "iOS8_Sweepora -clean" on a twin device made the same
# way. The application runs in a window under an Xvfb of the run's own; Clean
# is clicked with xdotool (a script's tap would find the Clean tab first) and
# the application's script waits for the completion alert. Each is run RUNS
# times (3 by default), every run on a freshly populated image, and the best
# and median wall-clock time of each, the ratio of the best and the
# difference of the medians are reported (the best alone hides how long the
# application takes to notice the end, which varies from run to run);
# the application's time runs from the click to the alert (its exit after the
# alert is seen). Beyond the core's run the application spends, by its
# design, the runner's 0.4 s slide-in (the run starts once the runner is on
# screen) and the 0.5 s in which the ring closes with its check mark before
# the alert; the click and the exit add about 0.15 s. The aim is therefore
# set on the difference, which does not grow with the device.
#
#   benchmarks/touch-clean-bench.sh [RUNS]
#
# Builds a release build in build-bench (SWEEPORA_BENCH_BUILD to choose
# another); the images are removed when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
[ $# -le 1 ] || sw_refuse "one number at most, not $*"
[ $# -eq 0 ] || sw_count RUNS "$1"
runs="${1:-3}"
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
if [ -z "${SWEEPORA_BENCH_NO_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
  echo "building iOS8_Sweepora sw_resources make-device in $build (release build; its output in $build/build.log)"
  sw_build "$build/build.log" "$build" --target iOS8_Sweepora sw_resources make-device
fi
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
  echo "touch-clean-bench: needs Xvfb and xdotool (scripts/setup installs them)" >&2
  exit 2
}
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf --one-file-system "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done

now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# Runs one clean inside a fresh populated image; prints its microseconds.
one_run() {
  local kind=$1 image="$work/image-$1"
  rm -rf --one-file-system "$image"
  "$build/make-device" --populate "$image" >/dev/null
  mkdir -p "$image/private/var/tmp"
  if [ "$kind" = command ]; then
    tools/device-run --app "$build/Sweepora.app" "$image" -- /usr/bin/bash -c '
      start=$EPOCHREALTIME
      /Applications/Sweepora.app/iOS8_Sweepora -clean >/dev/null 2>&1 || exit 1
      end=$EPOCHREALTIME
      echo $(( ${end/./} - ${start/./} ))'
    return
  fi
  printf "screenshot ready\nwait-for ~@CLEANUPCOMPLETED 3600\n" >"$image/private/var/tmp/touch-clean.txt"
  tools/device-run --display --app "$build/Sweepora.app" \
    --setenv SWEEPORA_UI_SCRIPT /private/var/tmp/touch-clean.txt \
    --setenv SWEEPORA_SCREENSHOTS /private/var/tmp/touch-clean "$image" -- \
    /Applications/Sweepora.app/iOS8_Sweepora >/dev/null 2>&1 &
  local app=$!
  for _ in $(seq 600); do [ -e "$image/private/var/tmp/touch-clean/ready.png" ] && break; sleep 0.1; done
  local window size width height start
  window=$(xdotool search --sync --name '^Sweepora$' | head -1)
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  width=${size% *} height=${size#* }
  # Clean is the navigation bar's right button: 335 of 375 points across,
  # 42 of 667 down.
  start=$(now_us)
  xdotool mousemove --window "$window" $((width * 335 / 375)) $((height * 42 / 667)) click 1
  wait "$app" || return 1
  echo $(( $(now_us) - start ))
}

best() { sort -n | head -1; }
# The lower middle of an odd or even count.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

command_times=() touch_times=()
for ((i = 0; i < runs; i++)); do
  command_times+=("$(one_run command)")
  touch_times+=("$(one_run touch)")
done
command_best=$(printf '%s\n' "${command_times[@]}" | best)
touch_best=$(printf '%s\n' "${touch_times[@]}" | best)
command_median=$(printf '%s\n' "${command_times[@]}" | median)
touch_median=$(printf '%s\n' "${touch_times[@]}" | median)
awk -v c="$command_best" -v t="$touch_best" -v cm="$command_median" -v tm="$touch_median" -v n="$runs" 'BEGIN {
  printf "%-44s best %9.1f ms, median %9.1f ms (%d runs)\n", "iOS8_Sweepora -clean", c / 1000, cm / 1000, n
  printf "%-44s best %9.1f ms, median %9.1f ms (%d runs)\n", "touch application: click on Clean to the alert",
    t / 1000, tm / 1000, n
  printf "%-44s %9.3f\n", "ratio touch / command (best)", t / c
  printf "%-44s %9.1f ms (aim: at most 1100)\n", "difference touch - command (medians)", (tm - cm) / 1000
}'
