#!/bin/sh
# Runs every benchmark of the project against the build in $BUILD. Each
# prints its figures and also records them, one line "bench<tab>case<tab>
# value<tab>unit" each, in $BUILD/bench-results.tsv (bench/results.sh and
# bench/results.h), which this run starts afresh. Before each, the files the
# previous one wrote are flushed (sync), so that their writing back does not
# fall into the next one's timings.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
BENCH_RESULTS=$(pwd)/$BUILD/bench-results.tsv
export BUILD BENCH_RESULTS
printf 'bench\tcase\tvalue\tunit\n' > "$BENCH_RESULTS"
for script in bench/*.sh; do
  case "$script" in bench/run.sh | bench/results.sh) continue ;; esac
  sync
  echo "== $script"
  "$script"
done
for program in "$BUILD"/bin/bench_*; do
  [ -x "$program" ] || continue
  sync
  echo "== $program"
  "$program"
done
echo "figures: $BENCH_RESULTS"
