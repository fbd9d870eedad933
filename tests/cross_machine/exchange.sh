#!/bin/sh
# Files and packets written by one build, read by the other, both ways:
#   exchange.sh <folder> <program A> <program B>
# A program is a command (emulator first, for a cross build's program).
set -eu
folder=$1
a=$2
b=$3
rm -rf "$folder"
mkdir -p "$folder/a" "$folder/b"
run() {
  # shellcheck disable=SC2086
  output=$($1 "$2" "$3") || { echo "$output"; exit 1; }
  echo "$output"
  case $output in
    *"$4") ;;
    *) echo "did not end with: $4"; exit 1 ;;
  esac
}
echo "== written by $a, read by $b"
run "$a" write "$folder/a" "all written"
run "$b" read "$folder/a" "all read back"
echo "== written by $b, read by $a"
run "$b" write "$folder/b" "all written"
run "$a" read "$folder/b" "all read back"
