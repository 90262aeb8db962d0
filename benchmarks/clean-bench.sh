#!/usr/bin/env bash
# Times a whole analysis and a whole deletion of a populated device (every
# cleanup step on, as make-device --populate sets it), with the peak memory
# of each, inside a device sandbox; "du -s" over the same device is timed in
# the same run for scale.
#
#   benchmarks/clean-bench.sh [BULK...]
#
# BULK is how much is planted: the demo device's volume is 24; the default
# is 24 and ten times it (24 240); others: benchmarks/clean-bench.sh 24 100
#
# Builds a release build in build-bench; the device image is removed when
# the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
for bulk in "$@"; do sw_count BULK "$bulk"; done
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
echo "building clean-bench clean-bench-run make-device in $build (release build; its output in $build/build.log)"
sw_build "$build/build.log" "$build" --target clean-bench clean-bench-run make-device
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
"$build/make-device" "$work/image" >/dev/null
[ $# -gt 0 ] || set -- 24 240
tools/device-run --ro-bind "$build" /opt/sweepora/build --setenv SWEEPORA_IOS_VERSION 13.0 "$work/image" -- \
  /opt/sweepora/build/benchmarks/clean-bench "$@"
