#!/bin/sh
# Time of one whole run of shop for LOGIN and NEWORDER on databases of 1,000,
# 10,000 and 100,000 customers and orders, against CHECK (which touches no
# table) as the floor. LOGIN and NEWORDER name the last customer, so each
# scans the whole user table; LOGIN also scans all customer pairs. The last
# column is the time above the floor relative to the previous size: with
# every lookup a full scan it should approach 10 for ten times the rows.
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
  for command in login neworder; do
    ms=$(ms_per_run "$root/$command")
    above=$(echo "$ms $floor" | awk '{printf "%.2f", $1 - $2}')
    eval "previous=\${previous_$command:-}"
    growth=$( [ -n "$previous" ] && echo "$above $previous" | awk '{printf "%.1fx", $1 / $2}' || echo "-")
    eval "previous_$command=$above"
    printf '%7d  %-9s %7s  %11s  %6s\n' "$n" "$(echo $command | tr a-z A-Z)" "$ms" "$above" "$growth"
  done
done
