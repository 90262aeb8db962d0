#!/usr/bin/env bash
# Times a whole clean (a deletion run, every cleanup step on, as
# clean-bench runs one) of a populated iOS 13 device with a deep chain of
# nested folders made by the mobile user, against the same clean without it,
# inside device sandboxes, each run on a fresh device. The chain is LEVELS
# folders, one inside the other, its paths far longer than PATH_MAX:
#   1. one x.log in each folder, in /var/mobile/Library/Logs
#   2. one x.log in each folder, in /var/mobile/Documents
#   3. the folders alone (nothing in them to delete), in /var/mobile/Documents
# and, for scale, the same number of x.log files in one folder of the mobile
# user's Documents (4.): the same deletions without the depth, what deleting
# that many files costs on this machine's disk (a chain's row minus this one
# is what its depth costs).
# For each variant it reports the clean's time, the time the chain adds over
# the baseline (the best of three cleans of the device as it is), the peak
# memory, and what the clean did: a row with files fails when any x.log is
# left. A run over the time limit is killed and its row says so. Each phase
# is announced as it starts.
#
# The goal: a chain of 20,000 levels adds at most 3 s to a clean, in every
# variant.
#
#   benchmarks/deep-chain-bench.sh [--limit SECONDS] [LEVELS...]
#
# LEVELS is 20000 by default; several give the three variants at each:
# benchmarks/deep-chain-bench.sh 5000 20000. --limit is each run's time
# limit (600 s by default).
#
# Builds a release build in build-bench; each device image is removed when
# its run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/usage.sh
. scripts/build-progress.sh
sw_help "$@"
limit=600
levels=()
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) [ $# -ge 2 ] || sw_refuse "--limit needs a number of seconds"
      sw_count --limit "$2"; limit="$2"; shift 2 ;;
    *) sw_count LEVELS "$1"; levels+=("$1"); shift ;;
  esac
done
[ "$limit" -gt 0 ] || sw_refuse "--limit must be above 0"
[ ${#levels[@]} -gt 0 ] || levels=(20000)
build="${SWEEPORA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_BENCHMARKS=ON -DSW_BUILD_TESTS=OFF >/dev/null
echo "building deep-chain-bench clean-bench-run make-device in $build (release build; its output in $build/build.log)"
sw_build "$build/build.log" "$build" --target deep-chain-bench clean-bench-run make-device
build="$(cd "$build" && pwd -P)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sweepora-bench.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT

# One clean on a fresh populated device: TITLE, then deep-chain-bench's
# variant and levels (none for the baseline). Prints its line: seconds, peak
# KiB, verdict and what the run did, tab-separated.
one_run() {
  local title=$1 image="$work/image"
  shift
  local status=0
  echo "  $title: making a populated device ($SECONDS s in)" >&2
  "$build/make-device" --ios 13.0 --populate "$image" >/dev/null || return
  tools/device-run --ro-bind "$build" /opt/sweepora/build --setenv SWEEPORA_IOS_VERSION 13.0 "$image" -- \
    /opt/sweepora/build/benchmarks/deep-chain-bench --limit "$limit" "$@" || status=$?
  rm -rf --one-file-system "$image"
  return "$status"
}

# SECONDS less the baseline's.
over_baseline() { awk -v s="$1" -v b="$baseline" 'BEGIN { printf "%.2f s", s - b }'; }

row() { printf '%-40s %7s %10s %11s %8s  %s\n' "$@"; }

SECONDS=0
echo "goal: a chain of 20,000 levels adds at most 3 s to a clean; time limit per run: $limit s" >&2
baseline=""
summary=""
for round in 1 2 3; do
  line=$(one_run "baseline, clean $round of 3")
  IFS=$'\t' read -r seconds peak verdict result <<<"$line"
  [ "$verdict" = ok ] || { echo "deep-chain-bench: the baseline's clean did not end well: $result" >&2; exit 1; }
  if [ -z "$baseline" ] || awk -v a="$seconds" -v b="$baseline" 'BEGIN { exit !(a < b) }'; then
    baseline=$seconds peakBaseline=$peak summary=$result
  fi
done

row "variant" "levels" "clean" "added" "peak" "result"
row "baseline: the device as it is" "-" "$(printf '%.2f s' "$baseline")" "-" "$((peakBaseline / 1024)) MiB" \
  "$summary (best of 3)"
names=(logs documents empty flat)
titles=("1. x.log per level, Library/Logs" "2. x.log per level, Documents" "3. empty folders, Documents"
        "4. as many x.log in one folder")
failed=0
for count in "${levels[@]}"; do
  for v in 0 1 2 3; do
    line=$(one_run "${titles[v]}, $count levels" "${names[v]}" "$count")
    IFS=$'\t' read -r seconds peak verdict result <<<"$line"
    if [ "$verdict" = over ]; then
      clean="> $limit s" added="> $(over_baseline "$limit")"
    else
      clean="$(printf '%.2f s' "$seconds")" added="$(over_baseline "$seconds")"
    fi
    [ "$verdict" = ok ] || failed=1
    row "${titles[v]}" "$count" "$clean" "$added" "$((peak / 1024)) MiB" "$result"
  done
done
[ "$failed" = 0 ] || echo "some rows failed or went over the limit (see their results)"
