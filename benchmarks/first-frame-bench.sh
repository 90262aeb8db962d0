#!/usr/bin/env bash
# Time from start to the first frame of the touch application, headless,
# inside a populated iOS 13 device: each run starts iOS8_Sweepora without
# arguments with a one-step script ("screenshot first") and takes the time
# from the start to the moment the picture of the first frame is on disk
# (drawn and written as PNG). Best and median of RUNS (20 by default), with
# the whole run's median beside it (the application then goes to the
# background and ends).
#
#   benchmarks/first-frame-bench.sh [RUNS]
#   benchmarks/first-frame-bench.sh --instructions [LINES]
#
# With --instructions, one run under callgrind instead counts the
# instructions the main thread runs from the start to the moment it writes
# that picture (the same count on a busy machine as on a quiet one, where
# the times are not) and lists the LINES (40) costliest functions, inclusive.
#
# Builds a release build in build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
count=
if [[ "${1:-}" == --instructions ]]; then
  count=1
  shift
  command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
fi
[ $# -le 1 ] || sw_refuse "one number at most, not $*"
[ $# -eq 0 ] || sw_count "${count:+LINES}${count:-RUNS}" "$1"
runs="${1:-${count:+40}}"
runs="${runs:-20}"
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
echo "building iOS8_Sweepora sw_resources make-device in $build (release build; its output in $build/build.log)"
sw_build "$build/build.log" "$build" --target iOS8_Sweepora sw_resources make-device
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
"$build/make-device" --ios 13.0 --populate "$work/image" >/dev/null
printf 'screenshot first\n' >"$work/image/private/var/tmp/first-frame.txt"

if [[ -n "$count" ]]; then
  tools/device-run --app "$build/Sweepora.app" "$work/image" -- /usr/bin/bash -c '
    SWEEPORA_UI_SCRIPT=/private/var/tmp/first-frame.txt SWEEPORA_SCREENSHOTS=/private/var/tmp/first-frame \
      valgrind --tool=callgrind --separate-threads=yes --dump-before="SWHeadlessApplicationHost::writeScreenshot*" \
        --callgrind-out-file=/private/var/tmp/first-frame.callgrind /Applications/Sweepora.app/iOS8_Sweepora >/dev/null 2>&1'
  profile="$work/image/private/var/tmp/first-frame.callgrind.1-01"
  [[ -f "$profile" ]] || { echo "no first frame was drawn" >&2; exit 1; }
  printf 'main thread, start to first frame: %s instructions\n' "$(sed -n 's/^summary: //p' "$profile")"
  callgrind_annotate --inclusive=yes "$profile" 2>/dev/null | sed -n '/file:function/,$p' | sed -n "3,$((runs + 2))p" | cut -c1-160
  exit 0
fi

tools/device-run --app "$build/Sweepora.app" "$work/image" -- /usr/bin/bash -c '
  runs=$1
  frames=() wholes=()
  for ((i = 0; i < runs; i++)); do
    rm -rf /private/var/tmp/first-frame
    start=$EPOCHREALTIME
    SWEEPORA_UI_SCRIPT=/private/var/tmp/first-frame.txt SWEEPORA_SCREENSHOTS=/private/var/tmp/first-frame \
      /Applications/Sweepora.app/iOS8_Sweepora >/dev/null 2>&1 || { echo "run $i failed"; exit 1; }
    end=$EPOCHREALTIME
    shown=$(stat -c %.6Y /private/var/tmp/first-frame/first.png)
    frames+=($(( ${shown/./} - ${start/./} )))
    wholes+=($(( ${end/./} - ${start/./} )))
  done
  report() {
    local name=$1; shift
    printf "%s\n" "$@" | sort -n | awk -v name="$name" "
      { t[NR] = \$1 }
      END { printf \"%-40s best %7.2f ms   median %7.2f ms   (%d runs)\n\", name, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, NR }"
  }
  report "start to first frame on disk" "${frames[@]}"
  report "whole run (to the end in background)" "${wholes[@]}"
' bench "$runs"
