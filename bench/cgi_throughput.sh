#!/bin/sh
# Requests per second of CHECK served by lighttpd through shop, against the
# same lighttpd serving a minimal CGI program that prints a fixed answer: the
# floor of the one-process-per-request design. Both run side by side in one
# run, alternating rounds, so that the ratio holds on a noisy machine.
#   BUILD=build-bench bench/cgi_throughput.sh [requests-per-round] [rounds]
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
requests=${1:-2000}
rounds=${2:-3}
root=$(mktemp -d)
server=""
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/db"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
conf=$(scripts/cgi-server.sh "$root" "$port" "$BUILD/bin/shop" "$BUILD/bin/minimal_cgi")
lighttpd -D -f "$conf" &
server=$!
printf 'x\ny\n%s/db/\nCHECK\nhello\n' "$root" > "$root/body"
until curl -s -o /dev/null "http://127.0.0.1:$port/cgi-bin/minimal_cgi"; do sleep 0.1; done

rate() {
  ab -q -n "$requests" -c 4 -p "$root/body" -T text/plain "http://127.0.0.1:$port/cgi-bin/$1" \
    | awk '/Requests per second/ {print $4} /Failed requests/ && $3 != 0 {print "failed requests: " $3 > "/dev/stderr"}'
}

echo "round  shop req/s  minimal req/s  ratio"
i=1
while [ "$i" -le "$rounds" ]; do
  shop=$(rate shop)
  minimal=$(rate minimal_cgi)
  echo "$i $shop $minimal" | awk '{printf "%5d  %10.1f  %13.1f  %5.2f\n", $1, $2, $3, $2 / $3}'
  i=$((i + 1))
done
