#!/bin/sh
# Time of one whole run of shop (the best of several) for LOGIN and NEWORDER on databases of 1,000,
# 10,000 and 100,000 customers and orders, against two floors: CHECK (which
# touches no table), and CHECK plus one read of the tables the command scans
# (bin/read_files reading them start to end, less the start of that program).
# LOGIN and NEWORDER name the last customer, so each scans the whole user
# table; LOGIN also scans all customer pairs (user.dbf and uval.dbf), NEWORDER
# reads user.dbf and appends (its writes and syncs: bench/durability.sh).
# "x floor" is the time over the second floor; the last column is the time
# above CHECK relative to the previous size: with every lookup a full scan it
# should approach 10 for ten times the rows.
#
# Then the joins of rows to their owner, on a database of one customer and one
# order: ALLORDERS of an order of 1,000, 10,000 and 100,000 item lines, and
# LOGIN of a customer of 500, 5,000 and 50,000 pairs. Linear joins make the
# growth approach 10 here too; a search of the joined rows per row would make
# it approach 100.
#   BUILD=build-bench bench/shopdb_scaling.sh [runs-per-point]
set -eu
cd "$(dirname "$0")/.."
. bench/results.sh
BUILD=${BUILD:-build-bench}
runs=${1:-50}
shop=$(pwd)/$BUILD/bin/shop
read_files=$(pwd)/$BUILD/bin/read_files
time_runs=$(pwd)/$BUILD/bin/time_runs
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export REQUEST_METHOD=POST

# Milliseconds of the best of $runs runs of "$@" with standard input from the
# file $input (bin/time_runs).
ms_per_run() { "$time_runs" "$runs" "$input" "$@" | cut -d' ' -f1; }

# Milliseconds per run of `shop` on the body in file $1.
ms_per_shop_run() { input=$1 ms_per_run "$shop"; }

# The floor of a command that scans the files "$@" of database $db: CHECK
# plus one read of them.
floor_of() {
  for name in "$@"; do set -- "$@" "$db/$name"; shift; done
  start_only=$(input=/dev/null ms_per_run "$read_files")
  reads=$(input=/dev/null ms_per_run "$read_files" "$@")
  echo "$check $reads $start_only" | awk '{printf "%.2f", $1 + $2 - $3}'
}

# Prints one line of a table: size, command, ms/run, the floor with reads,
# the multiple of it, ms above CHECK and the growth of the latter since the
# previous size of the same command; records the figures.
report() {
  above=$(echo "$3 $check" | awk '{printf "%.2f", $1 - $2}')
  eval "previous=\${previous_$2:-}"
  growth=$( [ -n "$previous" ] && echo "$above $previous" | awk '{printf "%.1fx", $1 / $2}' || echo "-")
  eval "previous_$2=$above"
  ratio=$(echo "$3 $4" | awk '{printf "%.2f", $1 / $2}')
  printf '%7d  %-9s %7s  %8s  %7s  %11s  %6s\n' "$1" "$2" "$3" "$4" "$ratio" "$above" "$growth"
  record_result shopdb_scaling "$2 $5 $1" "$3" ms
  record_result shopdb_scaling "$2 $5 $1 floor" "$4" ms
}

echo "   rows  command    ms/run  floor ms  x floor  above CHECK  growth"
for n in 1000 10000 100000; do
  db="$root/db$n"
  python3 bench/make_shop_database.py "$db" "$n"
  last=$((n - 1))
  printf 'x\ny\n%s/\nCHECK\nhello\n' "$db" > "$root/check"
  printf 'x\ny\n%s/\nLOGIN\nuser%d\npw%d\n' "$db" "$last" "$last" > "$root/login"
  printf 'x\ny\n%s/\nNEWORDER\nuser%d\nBench\n2\n2 x Tea\n1 x Cup\n' "$db" "$last" > "$root/neworder"
  check=$(ms_per_shop_run "$root/check")
  printf '%7d  %-9s %7s\n' "$n" CHECK "$check"
  record_result shopdb_scaling "CHECK customers $n" "$check" ms
  report "$n" LOGIN "$(ms_per_shop_run "$root/login")" "$(floor_of user.dbf uval.dbf)" customers
  report "$n" NEWORDER "$(ms_per_shop_run "$root/neworder")" "$(floor_of user.dbf)" customers
done

echo
echo "  lines  command    ms/run  floor ms  x floor  above CHECK  growth"
for lines in 1000 10000 100000; do
  db="$root/items$lines"
  python3 bench/make_shop_database.py "$db" 1 --items "$lines"
  printf 'x\ny\n%s/\nALLORDERS\n' "$db" > "$root/allorders"
  report "$lines" ALLORDERS "$(ms_per_shop_run "$root/allorders")" "$(floor_of ord.dbf oval.dbf)" lines
done
previous_LOGIN=
for pairs in 500 5000 50000; do
  db="$root/pairs$pairs"
  python3 bench/make_shop_database.py "$db" 1 --pairs "$pairs"
  printf 'x\ny\n%s/\nLOGIN\nuser0\npw0\n' "$db" > "$root/login"
  report "$pairs" LOGIN "$(ms_per_shop_run "$root/login")" "$(floor_of user.dbf uval.dbf)" pairs
done
