#!/usr/bin/env bash
# Start-up time of "iOS8_Sweepora -printsettings" and of a refused option
# inside a device sandbox, beside starting "true" in the same sandbox: each
# is started RUNS times (20 by default) from one shell inside the sandbox,
# and the best and the median wall-clock times are reported. The device is
# populated (applications, packages, stored settings), as a device the
# program meets would be.
#
#   benchmarks/startup-bench.sh [RUNS]
#
# Builds a release build in build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
[ $# -le 1 ] || sw_refuse "one number at most, not $*"
[ $# -eq 0 ] || sw_count RUNS "$1"
runs="${1:-20}"
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
echo "building iOS8_Sweepora sw_resources make-device in $build (release build; its output in $build/build.log)"
sw_build "$build/build.log" "$build" --target iOS8_Sweepora sw_resources make-device
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
"$build/make-device" --populate "$work/image" >/dev/null

# The device has no /bin/true of its own; the host's /usr is shown inside.
tools/device-run --app "$build/Sweepora.app" "$work/image" -- /usr/bin/bash -c '
  runs=$1
  time_of() {
    local times=() i start end
    for ((i = 0; i < runs; i++)); do
      start=$EPOCHREALTIME
      "$@" >/dev/null 2>&1
      end=$EPOCHREALTIME
      times+=($(( (${end/./} - ${start/./}) )))
    done
    printf "%s\n" "${times[@]}" | sort -n | awk -v name="$*" "
      { t[NR] = \$1 }
      END { printf \"%-58s best %7.2f ms   median %7.2f ms   (%d runs)\n\", name, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, NR }"
  }
  true_path=/bin/true
  [ -x "$true_path" ] || true_path=/usr/bin/true
  time_of "$true_path"
  time_of /Applications/Sweepora.app/iOS8_Sweepora -printsettings
  time_of /Applications/Sweepora.app/iOS8_Sweepora -no-such-option
  /Applications/Sweepora.app/iOS8_Sweepora -printsettings | sed "s/^/  output: /"
' bench "$runs"
