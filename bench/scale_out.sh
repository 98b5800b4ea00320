#!/bin/sh
# NEWORDER and LOGIN through lighttpd on a GlusterFS volume, beside the same
# on a local directory: requests per second and latency (mean, median, 95th
# percentile, by ab) one request at a time and four at once per server, in
# three places: a local database directory through web server 1, the shop
# on the volume through web server 1 alone (one mount), and the same shop
# through both web servers at once (two mounts, the requests split between
# them). scripts/scale-out.sh sets up the volume and the servers on this
# machine. Afterwards each directory must hold exactly the orders sent.
#
# The runs of one shop take turns on its lock file, so its throughput is
# bound by the time a run holds the lock: on the volume, mostly round trips
# to the bricks. To show that bound, the script also times one lock and
# unlock of the lock file, and one synced write of a byte, on each.
#   BUILD=build-bench bench/scale_out.sh [requests-per-case]
# Needs root, /dev/fuse and GlusterFS (see scripts/scale-out.sh); without
# them it says so and records nothing.
set -eu
cd "$(dirname "$0")/.."
. bench/results.sh
BUILD=${BUILD:-build-bench}
requests=${1:-200}
for program in glusterd glusterfs ab; do
  command -v "$program" > /dev/null || { echo "scale_out: $program is missing, skipped"; exit 0; }
done
[ "$(id -u)" -eq 0 ] && [ -w /dev/fuse ] || { echo "scale_out: needs root and /dev/fuse, skipped"; exit 0; }

work=$(mktemp -d)
root=$work/scale-out
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port1=$(free_port)
port2=$(free_port)
trap 'scripts/scale-out.sh stop "$root" > /dev/null 2>&1; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
BUILD=$BUILD VOLUME="tradewell-bench-$$" PORT=$port1 PORT2=$port2 MAIL_PORT=$(free_port) \
  scripts/scale-out.sh start "$root" > /dev/null

local_db=$work/local/
shared_db=$root/shop/bench
mkdir -p "$local_db"

# Request bodies for directory $1 (ending in /), in files $work/<command>.
bodies() {
  printf 'x\ny\n%s\nNEWORDER\nbuyer\nBench order\n2\n2 x Tea\n1 x Cup\n' "$1" > "$work/NEWORDER"
  printf 'x\ny\n%s\nLOGIN\nbuyer\npw\n' "$1" > "$work/LOGIN"
}

# ab of $requests requests of command $1 with $2 at once on port $3; prints
# "req/s mean-ms median-ms p95-ms failures".
ab_run() {
  ab -l -q -n "$requests" -c "$2" -p "$work/$1" -T text/plain "http://127.0.0.1:$3/cgi-bin/shop" | awk '
    /^Requests per second/ {rate = $4}
    /^Time per request/ && !mean {mean = $4}
    /^  50%/ {median = $2}
    /^  95%/ {p95 = $2}
    /^Failed requests/ {failed += $3}
    /^Non-2xx responses/ {failed += $3}
    END {printf "%s %s %s %s %d\n", rate, mean, median, p95, failed}'
}

# One line of the table and its records: place $1, command $2, at once $3
# (per server), then the figures "req/s mean median p95 failures".
report() {
  place=$1 command=$2 at_once=$3
  shift 3
  printf '%-22s %-9s %7s  %8.1f  %8.1f  %7s  %7s\n' "$place" "$command" "$at_once" "$1" "$2" "$3" "$4"
  [ "$5" -eq 0 ] || echo "  $5 requests failed" >&2
  record_result scale_out "$command $place -c $at_once" "$1" req/s
  record_result scale_out "$command $place -c $at_once mean" "$2" ms
  record_result scale_out "$command $place -c $at_once p95" "$4" ms
}

# The orders stored in database directory $1 (ord.dbf's record count).
stored_orders() {
  python3 -c 'import struct,sys; print(struct.unpack("<I", open(sys.argv[1] + "ord.dbf", "rb").read()[4:8])[0])' "$1"
}

sent=0
# Cases on port $2 (and port $3 at the same time, if given) for place $1.
cases() {
  for command in NEWORDER LOGIN; do
    for at_once in 1 4; do
      if [ -z "${3:-}" ]; then
        report "$1" "$command" "$at_once" $(ab_run "$command" "$at_once" "$2")
        [ "$command" = LOGIN ] || sent=$((sent + requests))
      else
        ab_run "$command" "$at_once" "$2" > "$work/first" &
        first=$!
        ab_run "$command" "$at_once" "$3" > "$work/second"
        wait "$first"
        report "$1" "$command" "$at_once" $(cat "$work/first" "$work/second" | awk '
          {rate += $1; mean += $2 / 2; if ($3 > median) median = $3; if ($4 > p95) p95 = $4; failed += $5}
          END {printf "%.2f %.2f %d %d %d\n", rate, mean, median, p95, failed}')
        [ "$command" = LOGIN ] || sent=$((sent + 2 * requests))
      fi
    done
  done
}

echo "$requests requests a case; on two servers the rate is their sum, median and p95 the larger of the two"
echo "place                  command   at once     req/s   mean ms  median ms  p95 ms"
for place in local volume; do
  [ "$place" = local ] && db=$local_db || db=$shared_db/
  mkdir -p "$db"
  bodies "$db"
  curl -s --data-binary 'x
y
'"$db"'
NEWUSER
buyer
pw
email=buyer@example.com
' "http://127.0.0.1:$port1/cgi-bin/shop" > /dev/null
  sent=0
  if [ "$place" = local ]; then
    cases "local directory" "$port1"
  else
    cases "volume, one server" "$port1"
    cases "volume, two servers" "$port1" "$port2"
  fi
  stored=$(stored_orders "$db")
  [ "$stored" -eq "$sent" ] || echo "scale_out: $place: $sent orders sent, $stored stored" >&2
done

# What one turn of the lock costs, and one synced write: the floor of a run
# that locks, reads and commits.
echo
echo "one lock and unlock of the lock file, one synced write of a byte (mean of 200, ms):"
for place in local volume; do
  [ "$place" = local ] && db=$local_db || db=$shared_db/
  python3 - "$db" <<'PYTHON' | while read -r what ms; do
import fcntl, os, sys, time
directory = sys.argv[1]
lock = os.open(directory + "lockfile", os.O_RDONLY)
start = time.perf_counter()
for _ in range(200):
    fcntl.flock(lock, fcntl.LOCK_EX)
    fcntl.flock(lock, fcntl.LOCK_UN)
print("lock", (time.perf_counter() - start) / 200 * 1000)
probe = os.open(directory + "bench-sync", os.O_WRONLY | os.O_CREAT, 0o600)
start = time.perf_counter()
for _ in range(200):
    os.pwrite(probe, b"x", 0)
    os.fsync(probe)
print("sync", (time.perf_counter() - start) / 200 * 1000)
os.close(probe)
os.unlink(directory + "bench-sync")
PYTHON
    printf '  %-8s %-5s %8.3f\n' "$place" "$what" "$ms"
    record_result scale_out "$what $place" "$ms" ms
  done
done
