#!/bin/sh
# Runs every fuzz target of a fuzz build (make fuzz) for FUZZ_SECONDS seconds
# each, starting from its seeds in fuzz/corpus/<target>/. Inputs that find new
# paths are kept in $BUILD/fuzz-corpus/<target>/ (the seeds in the tree are not
# touched; copy a good find there by hand); an input that fails is written to
# $BUILD/fuzz-findings/ and makes the run fail. Prints libFuzzer's closing
# lines ("#N DONE ...", stat::number_of_executed_units ...) per target.
set -eu
BUILD=${BUILD:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-180}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$BUILD" && pwd)
findings="$build/fuzz-findings"
scratch="$build/fuzz-tmp"
mkdir -p "$findings" "$scratch"
failed=""
for target in "$build"/bin/*_fuzz; do
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/$name"
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  log="$build/fuzz-$name.log"
  echo "== $name: $FUZZ_SECONDS s"
  if TMPDIR="$scratch" "$target" -max_total_time="$FUZZ_SECONDS" -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$findings/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || tail -n 5 "$log"
  else
    failed="$failed $name"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" || tail -n 20 "$log"
    echo "   (whole output: $log)"
  fi
done
rm -rf "$scratch"
if [ -n "$failed" ]; then
  echo "Fuzz targets with findings:$failed (inputs in $findings)"
  exit 1
fi
