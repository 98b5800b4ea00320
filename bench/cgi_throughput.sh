#!/bin/sh
# Requests per second of CHECK served by lighttpd through shop, against the
# same lighttpd serving a minimal CGI program that prints a fixed answer: the
# floor of the one-process-per-request design. Measured both ways: one
# request at a time (ab -c 1) and four at once (ab -c 4). Shop and the
# minimal program run side by side in one run, in many short rounds that
# alternate which goes first, so that the ratio holds on a noisy machine; the
# median ratio of each way ends the output, and the ratio of each program's
# best round (the one least disturbed by the machine's other work, as
# bin/time_runs takes the best run). Every figure is also recorded
# (bench/results.sh).
#   BUILD=build-bench bench/cgi_throughput.sh [requests-per-round] [rounds]
set -eu
cd "$(dirname "$0")/.."
. bench/results.sh
BUILD=${BUILD:-build-bench}
requests=${1:-1000}
rounds=${2:-7}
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

# Requests per second of program $2 with $1 requests at once.
rate() {
  ab -q -n "$requests" -c "$1" -p "$root/body" -T text/plain "http://127.0.0.1:$port/cgi-bin/$2" \
    | awk '/Requests per second/ {print $4} /Failed requests/ && $3 != 0 {print "failed requests: " $3 > "/dev/stderr"}'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR] = $1} END {printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "round  at once  shop req/s  minimal req/s  ratio"
i=1
while [ "$i" -le "$rounds" ]; do
  for concurrency in 1 4; do
    if [ $((i % 2)) -eq 1 ]; then
      shop=$(rate "$concurrency" shop)
      minimal=$(rate "$concurrency" minimal_cgi)
    else
      minimal=$(rate "$concurrency" minimal_cgi)
      shop=$(rate "$concurrency" shop)
    fi
    ratio=$(echo "$shop $minimal" | awk '{printf "%.3f", $1 / $2}')
    printf '%5d  %7d  %10.1f  %13.1f  %5.2f\n' "$i" "$concurrency" "$shop" "$minimal" "$ratio"
    record_result cgi_throughput "CHECK -c $concurrency round $i shop" "$shop" req/s
    record_result cgi_throughput "CHECK -c $concurrency round $i minimal" "$minimal" req/s
    record_result cgi_throughput "CHECK -c $concurrency round $i shop/minimal" "$ratio" ratio
    echo "$ratio" >> "$root/ratios-$concurrency"
    echo "$shop" >> "$root/shop-$concurrency"
    echo "$minimal" >> "$root/minimal-$concurrency"
  done
  i=$((i + 1))
done
for concurrency in 1 4; do
  ratio=$(median < "$root/ratios-$concurrency")
  best=$(sort -g "$root/shop-$concurrency" | tail -1)
  best_minimal=$(sort -g "$root/minimal-$concurrency" | tail -1)
  best_ratio=$(echo "$best $best_minimal" | awk '{printf "%.3f", $1 / $2}')
  echo "shop/minimal, $concurrency at once: median $ratio, best rounds $best_ratio ($best / $best_minimal req/s)"
  record_result cgi_throughput "CHECK -c $concurrency median shop/minimal" "$ratio" ratio
  record_result cgi_throughput "CHECK -c $concurrency best shop/best minimal" "$best_ratio" ratio
done
