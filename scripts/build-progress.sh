# Sourced by the shell commands that build a tree of their own (scripts/demo,
# benchmarks/*.sh): the build runs with its progress shown.
#
#   sw_build LOG CMAKE_BUILD_ARGUMENTS...
#                           runs "cmake --build" with the arguments, one job a
#                           processor (nproc), keeping its whole output in LOG
#                           and printing Ninja's progress, a line for each
#                           tenth of the work ("   build:  40% (120 of 300
#                           steps)"); when it fails, prints the end of LOG and
#                           answers 1.

sw_build() {
  local log="$1"
  shift
  if (set -o pipefail; cmake --build "$@" -j "$(nproc)" 2>&1 | tee "$log" | awk '
       /^\[[0-9]+\/[0-9]+\]/ {
         split(substr($1, 2, length($1) - 2), n, "/")
         tenth = int(n[1] * 10 / n[2])
         if (tenth != last) { printf "   build: %3d%% (%d of %d steps)\n", tenth * 10, n[1], n[2]; last = tenth; fflush() }
       }
       /^ninja: no work to do/ { print "   build: nothing to do" }'); then
    return 0
  fi
  echo "   the build failed; the end of $log:" >&2
  tail -40 "$log" | sed 's/^/   /' >&2
  return 1
}
