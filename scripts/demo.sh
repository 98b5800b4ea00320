#!/bin/sh
# Serves the freshly built shop through lighttpd on 127.0.0.1:$PORT at
# /cgi-bin/shop, with a demo database directory, until Ctrl-C.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
PORT=${PORT:-8080}
root="$(pwd)/$BUILD/demo"
db="$root/db/"
url="http://127.0.0.1:$PORT/cgi-bin/shop"

rm -rf "$root"
mkdir -p "$db"
conf=$(scripts/cgi-server.sh "$root" "$PORT" "$BUILD/bin/shop")
"$BUILD/bin/dbftool" import "${db}items.dbf" < demo/items.csv

cat <<TEXT
Tradewell demo: shop at $url, database directory $db
Try, from another terminal:

  curl $url
  printf 'x\\ny\\n$db\\nVERSION\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nCHECK\\nhello\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_GETCATEGORYLIST\\ndemo\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_GETCATEGORY\\ndemo\\nTea\\n' | curl -s --data-binary @- $url
  printf 'x\\ny\\n$db\\nDB_SEARCH\\n1\\nname\\n1\\nchoc\\n' | curl -s --data-binary @- $url

Ctrl-C stops the server.
TEXT

exec lighttpd -D -f "$conf"
