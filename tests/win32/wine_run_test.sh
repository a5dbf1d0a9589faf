#!/usr/bin/env bash
# wine-run leaves nothing behind on any way out: a program that ends, a
# SIGTERM to wine-run, and a SIGKILL of wine-run and all its descendants (what
# a test's timeout does). Each time Wine's server and every process of the
# prefix must be gone within a minute, and the prefix removed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../harness/wait_lib.sh"
work=$(mktemp -d)
export TMPDIR=$work  # wine-run makes its prefix here
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix_pids() { grep -lz -- "^WINEPREFIX=$work/" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}
clean() { [ -z "$(prefix_pids)" ] && [ -z "$(ls -A "$work")" ]; }
started() {
  local pid
  for pid in $(prefix_pids); do
    grep -qai 'cmd' "/proc/$pid/cmdline" 2>/dev/null && return 0
  done
  return 1
}

# A program that waits on its input for ever: cmd's pause on a pipe with a
# writer (this shell, which opens it for reading and writing without waiting)
# that never writes.
run_waiting() {
  mkfifo "$work/in-$1"
  exec 7<>"$work/in-$1"
  "$here/wine-run" cmd /c pause <"$work/in-$1" >/dev/null 2>&1 &
  runner=$!
  wait_for 120 started || fail "$1: the program did not start"
}
stop_waiting() {
  exec 7>&-
  rm -f "$work/in-$1"
}

# 1. The program ends by itself.
"$here/wine-run" cmd /c exit 3
status=$?
[ "$status" -eq 3 ] || fail "the program's exit status 3 came back as $status"
wait_for 60 clean || fail "after the program ended: left $(prefix_pids) / $(ls "$work")"

# 2. SIGTERM to wine-run.
run_waiting SIGTERM
kill -TERM "$runner"
wait "$runner" 2>/dev/null
stop_waiting SIGTERM
wait_for 60 clean || fail "after SIGTERM: left $(prefix_pids) / $(ls "$work")"

# 3. SIGKILL to wine-run and every descendant, as a timeout kills a test.
run_waiting SIGKILL
# shellcheck disable=SC2046
kill -KILL "$runner" $(descendants "$runner") 2>/dev/null
wait "$runner" 2>/dev/null
stop_waiting SIGKILL
wait_for 60 clean || fail "after SIGKILL: left $(prefix_pids) / $(ls "$work")"
echo "ok: nothing left after an end, a SIGTERM and a SIGKILL"
