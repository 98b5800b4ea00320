# Sourced by the bench scripts: `record_result BENCH CASE VALUE UNIT` appends
# one line "BENCH<tab>CASE<tab>VALUE<tab>UNIT" to the file named by
# $BENCH_RESULTS (bench/run.sh sets it), and does nothing when it is unset.
record_result() {
  [ -n "${BENCH_RESULTS:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$BENCH_RESULTS"
}
