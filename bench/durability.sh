#!/bin/sh
# Cost of durability per request. Each run of shop brings what it changed to
# the disk (fsync of the records, then of the header that counts them, table
# by table) before it answers. This times NEWORDER on a database of 100,000
# customers and orders and NEWUSER on a new database, as shipped and with
# libeatmydata preloaded (Debian's eatmydata: fsync becomes a no-op), and
# prints and records (bench/results.sh) both, the difference (what the syncs
# cost) and the ratio. The databases lie in the temporary directory ($TMPDIR):
# its file system type is printed, since on a memory file system syncs cost
# nothing.
#   BUILD=build-bench bench/durability.sh [runs-per-point]
set -eu
cd "$(dirname "$0")/.."
. bench/results.sh
BUILD=${BUILD:-build-bench}
runs=${1:-50}
shop=$(pwd)/$BUILD/bin/shop
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export REQUEST_METHOD=POST
no_sync=libeatmydata.so

# Milliseconds per run of `shop` on the bodies $root/<name>.<i> (i from 0,
# one per run), with LD_PRELOAD set to $1 (empty: none), after one run on
# <name>.warm that warms the caches.
ms_per_run() {
  preload=$1 name=$2
  LD_PRELOAD=$preload "$shop" < "$root/$name.warm" > /dev/null
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    LD_PRELOAD=$preload "$shop" < "$root/$name.$i" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo "$start $end $runs" | awk '{printf "%.2f", ($2 - $1) / 1e6 / $3}'
}

# Writes the bodies of NEWORDER (the last customer, same order each time) and
# NEWUSER (a new user id each time) for the database directory $1 under the
# names $2.neworder.* and $2.newuser.*.
write_bodies() {
  db=$1 prefix=$2 last=$3
  printf 'x\ny\n%s/\nNEWORDER\nuser%d\nBench\n2\n2 x Tea\n1 x Cup\n' "$db" "$last" > "$root/$prefix.neworder.warm"
  printf 'x\ny\n%s/\nNEWUSER\nwarm\npw\nemail=w@x\nname=Warm\n\n' "$db" > "$root/$prefix.newuser.warm"
  i=0
  while [ "$i" -lt "$runs" ]; do
    cp "$root/$prefix.neworder.warm" "$root/$prefix.neworder.$i"
    printf 'x\ny\n%s/\nNEWUSER\nnew%d\npw\nemail=n%d@x\nname=New %d\n\n' "$db" "$i" "$i" "$i" \
      > "$root/$prefix.newuser.$i"
    i=$((i + 1))
  done
}

echo "file system of the databases: $(stat -f -c %T "$root")"
n=100000
python3 bench/make_shop_database.py "$root/orders" "$n"
cp -r "$root/orders" "$root/orders-nosync"
mkdir "$root/users" "$root/users-nosync"
write_bodies "$root/orders" synced-orders $((n - 1))
write_bodies "$root/orders-nosync" nosync-orders $((n - 1))
write_bodies "$root/users" synced-users 0
write_bodies "$root/users-nosync" nosync-users 0

echo "command   database            ms/run synced  ms/run no sync  sync cost  ratio"
report() {
  label=$1 database=$2 synced=$3 unsynced=$4
  cost=$(echo "$synced $unsynced" | awk '{printf "%.2f", $1 - $2}')
  ratio=$(echo "$synced $unsynced" | awk '{printf "%.2f", $1 / $2}')
  printf '%-9s %-18s %14s  %14s  %9s  %5s\n' "$label" "$database" "$synced" "$unsynced" "$cost" "$ratio"
  record_result durability "$label $database synced" "$synced" ms
  record_result durability "$label $database no sync" "$unsynced" ms
  record_result durability "$label $database sync cost" "$cost" ms
  record_result durability "$label $database synced over no sync" "$ratio" x
}
synced=$(ms_per_run "" synced-orders.neworder)
unsynced=$(ms_per_run "$no_sync" nosync-orders.neworder)
report NEWORDER "$n-orders" "$synced" "$unsynced"
synced=$(ms_per_run "" synced-users.newuser)
unsynced=$(ms_per_run "$no_sync" nosync-users.newuser)
report NEWUSER new "$synced" "$unsynced"
