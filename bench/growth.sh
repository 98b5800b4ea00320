#!/bin/sh
# Growth of LOGIN, NEWORDER, ALLORDERS and DB_GETITEMS with the size of the
# tables: databases of N customers (two pairs each) and N orders (two item
# lines each) with a catalogue of N items in 100 categories, for N in
# $GROWTH_SIZES (1,000 to 1,000,000 rows by default; the largest database
# takes about 2 GB in the temporary directory). Each point is the best of
# several whole runs of shop (fewer for larger tables), LOGIN and NEWORDER
# naming the last customer. Prints a table, records the figures, and draws
# them on logarithmic axes into $BUILD/bench-growth.png with gnuplot
# (bench/growth.gp); the README shows a copy of it, docs/bench-growth.png.
#   BUILD=build-bench bench/growth.sh
set -eu
cd "$(dirname "$0")/.."
. bench/results.sh
BUILD=${BUILD:-build-bench}
sizes=${GROWTH_SIZES:-1000 10000 100000 1000000}
shop=$(pwd)/$BUILD/bin/shop
time_runs=$(pwd)/$BUILD/bin/time_runs
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export REQUEST_METHOD=POST

data="$BUILD/bench-growth.dat"
echo "# rows  LOGIN  NEWORDER  ALLORDERS  DB_GETITEMS  (ms, best of runs)" > "$data"
echo "     rows  runs  LOGIN ms  NEWORDER ms  ALLORDERS ms  DB_GETITEMS ms"
for n in $sizes; do
  runs=$(( n >= 1000000 ? 3 : n >= 100000 ? 5 : 20 ))
  db="$root/db"
  rm -rf "$db"
  python3 bench/make_shop_database.py "$db" "$n" --catalogue "$n"
  last=$((n - 1))
  printf 'x\ny\n%s/\nLOGIN\nuser%d\npw%d\n' "$db" "$last" "$last" > "$root/LOGIN"
  printf 'x\ny\n%s/\nNEWORDER\nuser%d\nBench\n2\n2 x Tea\n1 x Cup\n' "$db" "$last" > "$root/NEWORDER"
  printf 'x\ny\n%s/\nALLORDERS\n' "$db" > "$root/ALLORDERS"
  printf 'x\ny\n%s/\nDB_GETITEMS\nbench\n' "$db" > "$root/DB_GETITEMS"
  line="$n"
  for command in LOGIN NEWORDER ALLORDERS DB_GETITEMS; do
    ms=$("$time_runs" "$runs" "$root/$command" "$shop" | cut -d' ' -f1)
    record_result growth "$command $n" "$ms" ms
    line="$line $ms"
  done
  echo "$line" >> "$data"
  echo "$line $runs" | awk '{printf "%9d  %4d  %8.2f  %11.2f  %12.2f  %14.2f\n", $1, $6, $2, $3, $4, $5}'
done
rm -rf "$root/db"
if command -v gnuplot > /dev/null; then
  gnuplot -e "data='$data'; output='$BUILD/bench-growth.png'" bench/growth.gp
  echo "plot: $BUILD/bench-growth.png"
else
  echo "gnuplot is missing: no plot"
fi
