#!/bin/sh
# The capture's command line: --help and --version answer on stdout with exit
# code 0; every mistake gives exactly one line on stderr, naming the tool, and
# exit code 2, before any rendering.
# usage: capture_command_line.sh CAPTURE-EXECUTABLE WORK-DIR
set -eu
capture=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

"$capture" --help >help.txt || fail "--help did not exit 0"
for option in --out --at --size --fps --from --to --msaa --preset --crf --version; do
  grep -q -- "$option" help.txt || fail "--help does not list $option"
done
[ "$("$capture" --version)" = "vostrel-capture 1.0.0" ] || fail "--version: $("$capture" --version)"

# Each row: the arguments of one mistake, separated by blanks.
while read -r args; do
  [ -n "$args" ] || continue
  set +e
  # shellcheck disable=SC2086
  "$capture" $args >out.txt 2>err.txt
  code=$?
  set -e
  [ "$code" -eq 2 ] || fail "'$args' exited $code, not 2"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "'$args' wrote $(wc -l <err.txt) lines on stderr"
  grep -q '^vostrel-capture: ' err.txt || fail "'$args' said: $(cat err.txt)"
  [ ! -s out.txt ] || fail "'$args' wrote on stdout"
  echo "$args -> $(cat err.txt)"
done <<'ROWS'
--bogus --out x
--out
--fps 0 --out x
--fps 241 --out x
--fps sixty --out x
--size 15x100 --out x
--size 1920x --out x
--from -1 --out x
--to 5ms --out x
--from 500 --to 500 --out x
--at 100 --from 50 --out x.png
--at 100 --fps 30 --out x.png
--msaa 3 --out x
--preset quick --out x.mp4
--crf 52 --out x.mp4
--size 321x240 --out x.mp4
--size 320x240
ROWS
[ -z "$(ls)" ] || [ "$(ls)" = "$(printf 'err.txt\nhelp.txt\nout.txt')" ] || fail "a mistake left files: $(ls)"
