#!/bin/sh
# Makes the product archive data.tw with Info-ZIP's zip:
#   cgi/shop             the program, mode 0755
#   sample/, dbfsample/  the two sample shops, each the storefront's files
#                        with the shop's own (scripts/sample-shop-files.sh),
#                        each with a db/ directory (empty in sample/)
#   dbfsample/db/items.dbf  the demonstration catalogue, imported from CSV
# Usage: make_data_tw.sh SOURCE_DIR SHOP DBFTOOL STAGE_DIR ARCHIVE
# The archive is written beside its final name and renamed into place, so a
# failed run leaves no half archive.
set -eu
source_dir=$1 shop=$2 dbftool=$3 stage=$4 archive=$5

rm -rf "$stage"
mkdir -p "$stage/cgi"
cp "$shop" "$stage/cgi/shop"
chmod 0755 "$stage/cgi/shop"
for shop_dir in sample dbfsample; do
  "$source_dir/scripts/sample-shop-files.sh" "$source_dir" "$shop_dir" "$stage/$shop_dir"
done
"$dbftool" import "$stage/dbfsample/db/items.dbf" < "$source_dir/demo/items.csv"

rm -f "$archive.new"
(cd "$stage" && zip -q -r -9 "$archive.new" cgi sample dbfsample)
mv "$archive.new" "$archive"
