#!/bin/sh
# Serves the freshly built shop through lighttpd on 127.0.0.1:$PORT: the
# program at /cgi-bin/shop with a demo database directory, and the two
# sample shops at /sample/ and /dbfsample/, each with a fresh database, with
# Postfix's smtp-sink on 127.0.0.1 standing in for the merchant's mail
# server. Runs until Ctrl-C, which stops both servers.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
PORT=${PORT:-8080}
MAIL_PORT=${MAIL_PORT:-$((PORT + 1))}
root="$(pwd)/$BUILD/demo"
db="$root/db/"
url="http://127.0.0.1:$PORT/cgi-bin/shop"

rm -rf "$root"
mkdir -p "$db" "$root/mail"
conf=$(scripts/cgi-server.sh "$root" "$PORT" "$BUILD/bin/shop")
"$BUILD/bin/dbftool" import "${db}items.dbf" < demo/items.csv
for shop in sample dbfsample; do
  scripts/stage-sample-shop.sh "$shop" "$root/htdocs/$shop" "127.0.0.1:$MAIL_PORT"
done

smtp_sink=/usr/sbin/smtp-sink
[ -x "$smtp_sink" ] || smtp_sink=smtp-sink
sink_user=""
[ "$(id -u)" -eq 0 ] && sink_user="-u root"
# shellcheck disable=SC2086
"$smtp_sink" $sink_user -D "$root/mail/orders" "127.0.0.1:$MAIL_PORT" 16 &
sink=$!
lighttpd -D -f "$conf" &
server=$!
trap 'kill $server $sink 2>/dev/null' EXIT
trap 'exit 130' INT TERM

cat <<TEXT
Tradewell demo on 127.0.0.1:$PORT. Open in a browser:

  http://127.0.0.1:$PORT/sample/index.html       the sample shop (catalogue in its pages)
  http://127.0.0.1:$PORT/dbfsample/index.html    the same shop, catalogue from items.dbf
  http://127.0.0.1:$PORT/sample/merchant.html    the merchant's page (any password until one is set)

Order mails go to smtp-sink on 127.0.0.1:$MAIL_PORT and are kept in $root/mail/orders.
The shop program is at $url, database directory $db
Try, from another terminal:

  curl $url
  printf 'x\\ny\\n$db\\nVERSION\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nCHECK\\nhello\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_GETCATEGORYLIST\\ndemo\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_GETCATEGORY\\ndemo\\nTea\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_SEARCH\\n1\\nname\\n1\\nchoc\\n' | curl -s --data-binary @- $url

Ctrl-C stops the servers.
TEXT

wait $server
