#!/bin/sh
# Installs a copy of one sample shop the way the set-up program does, for a
# web server that runs the shop program at /cgi-bin/shop:
#   scripts/stage-sample-shop.sh SHOP TARGET MAIL_SERVER
# puts the sample shop SHOP (sample or dbfsample) together in TARGET, and in
# TARGET/config/shop.conf points CGISCRIPT at /cgi-bin/shop, DATABASE at the
# absolute path of TARGET/db and MAIL_SERVER at MAIL_SERVER (host:port).
# Every other line of the file stays as it is.
set -eu
shop=$1
target=$2
mail_server=$3
rm -rf "$target"
"$(dirname "$0")/sample-shop-files.sh" "$(dirname "$0")/.." "$shop" "$target"
database=$(cd "$target/db" && pwd)
conf="$target/config/shop.conf"
sed -e "s|^CGISCRIPT.*|CGISCRIPT = /cgi-bin/shop|" \
    -e "s|^DATABASE.*|DATABASE = $database|" \
    -e "s|^MAIL_SERVER.*|MAIL_SERVER = $mail_server|" "$conf" > "$conf.new"
mv "$conf.new" "$conf"
