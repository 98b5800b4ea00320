#!/bin/sh
# Installs the Debian packages listed in the given files that are not yet
# installed. Needs root (or sudo) only when something is missing.
set -eu
missing=""
for list in "$@"; do
  for package in $(grep -v '^#' "$list"); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing="$missing $package"
  done
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo debconf-set-selections "$(dirname "$0")/debconf-answers.txt"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends $missing
