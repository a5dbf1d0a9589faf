#!/bin/sh
# Captures the same moment of the show twice and compares the files byte for byte.
# usage: capture_twice.sh CAPTURE-EXECUTABLE WORK-DIR
set -eu
capture=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
"$capture" --at 30000 --size 320x240 --out "$work/first.png"
"$capture" --at 30000 --size 320x240 --out "$work/second.png"
cmp "$work/first.png" "$work/second.png"
# A frame with nothing drawn would compare equal too: insist on more than a few
# hundred bytes of picture (a black 320x240 PNG deflates to well under that).
size=$(wc -c < "$work/first.png")
[ "$size" -gt 1000 ] || { echo "frame of $size bytes looks empty"; exit 1; }
echo "identical, $size bytes"
