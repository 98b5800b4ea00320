#!/bin/sh
# Formats every C and C++ file of the tree by .clang-format (clang-format 14,
# Debian's clang-format package). With --check it changes nothing and lists
# the files that differ from the style, exiting 1 when there are any.
set -eu
cd "$(dirname "$0")/.."
files=$(find os base primitives dbf shop installer tools tests bench fuzz \
  -name '*.c' -o -name '*.h' -o -name '*.cpp' | sort)
if [ "${1:-}" = "--check" ]; then
  unformatted=""
  for file in $files; do
    clang-format "$file" | cmp -s - "$file" || unformatted="$unformatted $file"
  done
  [ -z "$unformatted" ] || { echo "Not in the house style:$unformatted"; exit 1; }
else
  echo "$files" | xargs clang-format -i
fi
