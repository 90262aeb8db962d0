#!/usr/bin/env bash
# Times whole runs of the cleaning core against GNU "du -s" (analysis) and
# "rm -rf" (deletion, each on a fresh copy) over generated trees of 100,000
# and 1,000,000 files, inside a device sandbox, and reports the ratios and
# the peak memory. A ratio is the core's time over the reference tool's
# (below 1 the core is faster). "files" is the regular files in a tree; the
# core's own count ("counted") takes the tree's folders too. Each phase of a
# row (a tree generated, a round of runs) is announced as it starts.
#
#   benchmarks/core-bench.sh [FILES...] [--10m] [--threads N,N,...]
#
# Other sizes: benchmarks/core-bench.sh 50000 200000; a row for 10,000,000
# files as well: --10m; a row for each number of threads the core may use:
# --threads 1,2,4,8
#
# Builds a release build in build-bench. Needs about 1 GiB of free disk for
# the largest default tree (some 3 GiB with --10m); the trees are removed
# inside the sandbox as the run goes, and the device image when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
for ((i = 1; i <= $#; i++)); do
  case "${!i}" in
    --10m) ;;
    --threads) i=$((i + 1)); [[ "${!i:-}" =~ ^[0-9]+(,[0-9]+)*$ ]] || sw_refuse "--threads needs numbers joined by commas" ;;
    *) sw_count FILES "${!i}" ;;
  esac
done
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
echo "building core-bench core-bench-run make-device in $build (release build; its output in $build/build.log)"
sw_build "$build/build.log" "$build" --target core-bench core-bench-run make-device
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
"$build/make-device" "$work/image" >/dev/null
tools/device-run --ro-bind "$build" /opt/sweepora/build "$work/image" -- \
  /opt/sweepora/build/benchmarks/core-bench "$@"
