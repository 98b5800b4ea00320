#!/bin/sh
# Puts together one sample shop as it is installed: the storefront's pages,
# styles, scripts and mail template (storefront/, the same for both shops)
# and the shop's own files (its settings, catalogue and database directory).
#   scripts/sample-shop-files.sh SOURCE_DIR SHOP TARGET
# SHOP is sample or dbfsample; TARGET must not exist yet.
set -eu
source_dir=$1
shop=$2
target=$3
case $shop in
  sample|dbfsample) ;;
  *) echo "sample-shop-files.sh: no sample shop named '$shop'" >&2; exit 1 ;;
esac
mkdir -p "$target"
cp -R "$source_dir/storefront/." "$target/"
cp -R "$source_dir/$shop/." "$target/"
mkdir -p "$target/db"
