#!/bin/sh
# Runs every benchmark of the project against the build in $BUILD.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
export BUILD
for script in bench/*.sh; do
  [ "$script" = bench/run.sh ] && continue
  echo "== $script"
  "$script"
done
for program in "$BUILD"/bin/bench_*; do
  [ -x "$program" ] || continue
  echo "== $program"
  "$program"
done
