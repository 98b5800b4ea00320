#!/bin/sh
# Time of one whole run of shop for LOGIN and NEWORDER on databases of 1,000,
# 10,000 and 100,000 customers and orders, against CHECK (which touches no
# table) as the floor. LOGIN and NEWORDER name the last customer, so each
# scans the whole user table; LOGIN also scans all customer pairs. The last
# column is the time above the floor relative to the previous size: with
# every lookup a full scan it should approach 10 for ten times the rows.
#
# Then the joins of rows to their owner, on a database of one customer and one
# order: ALLORDERS of an order of 1,000, 10,000 and 100,000 item lines, and
# LOGIN of a customer of 500, 5,000 and 50,000 pairs. Linear joins make the
# growth approach 10 here too; a search of the joined rows per row would make
# it approach 100.
#   BUILD=build-bench bench/shopdb_scaling.sh [runs-per-point]
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
runs=${1:-50}
shop=$(pwd)/$BUILD/bin/shop
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export REQUEST_METHOD=POST

# Milliseconds per run of `shop` on the body in file $1, averaged over $runs
# after one run that warms the caches.
ms_per_run() {
  "$shop" < "$1" > /dev/null
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    "$shop" < "$1" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo "$start $end $runs" | awk '{printf "%.2f", ($2 - $1) / 1e6 / $3}'
}

# Prints one line of a table: size, command, ms/run, ms above the floor and
# the growth of the latter since the previous size of the same command.
report() {
  above=$(echo "$3 $floor" | awk '{printf "%.2f", $1 - $2}')
  eval "previous=\${previous_$2:-}"
  growth=$( [ -n "$previous" ] && echo "$above $previous" | awk '{printf "%.1fx", $1 / $2}' || echo "-")
  eval "previous_$2=$above"
  printf '%7d  %-9s %7s  %11s  %6s\n' "$1" "$2" "$3" "$above" "$growth"
}

echo "   rows  command    ms/run  above CHECK  growth"
for n in 1000 10000 100000; do
  db="$root/db$n"
  python3 bench/make_shop_database.py "$db" "$n"
  last=$((n - 1))
  printf 'x\ny\n%s/\nCHECK\nhello\n' "$db" > "$root/check"
  printf 'x\ny\n%s/\nLOGIN\nuser%d\npw%d\n' "$db" "$last" "$last" > "$root/login"
  printf 'x\ny\n%s/\nNEWORDER\nuser%d\nBench\n2\n2 x Tea\n1 x Cup\n' "$db" "$last" > "$root/neworder"
  floor=$(ms_per_run "$root/check")
  printf '%7d  %-9s %7s\n' "$n" CHECK "$floor"
  report "$n" LOGIN "$(ms_per_run "$root/login")"
  report "$n" NEWORDER "$(ms_per_run "$root/neworder")"
done

echo
echo "  lines  command    ms/run  above CHECK  growth"
for lines in 1000 10000 100000; do
  db="$root/items$lines"
  python3 bench/make_shop_database.py "$db" 1 --items "$lines"
  printf 'x\ny\n%s/\nALLORDERS\n' "$db" > "$root/allorders"
  report "$lines" ALLORDERS "$(ms_per_run "$root/allorders")"
done
previous_LOGIN=
for pairs in 500 5000 50000; do
  db="$root/pairs$pairs"
  python3 bench/make_shop_database.py "$db" 1 --pairs "$pairs"
  printf 'x\ny\n%s/\nLOGIN\nuser0\npw0\n' "$db" > "$root/login"
  report "$pairs" LOGIN "$(ms_per_run "$root/login")"
done
