#!/usr/bin/env bash
# The session scripts leave nothing behind when they are stopped: each one runs
# a command that would sleep for a long time, gets a SIGTERM once the command
# is up, and must end within a minute with every process it started gone. Each
# session is stopped twice: with its output still read, and after its reader
# has gone (a ctest or a terminal that ended first), where the session's first
# message about the stop meets a closed pipe.
#
#   session_cleanup.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait_lib.sh"
sound=$(cd "$here/../sound" && pwd)
work=$(mktemp -d)
failures=0

# Processes whose environment holds VOSTREL_CLEANUP_MARK=$1 (only the session
# under test gets it, not this script or its readers).
marked() {
  grep -lszxF "VOSTREL_CLEANUP_MARK=$1" /proc/[0-9]*/environ | cut -d/ -f3
}
command_up() {
  local pid
  for pid in $(marked "$1"); do
    [ "$( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" = "sleep 987 " ] && return 0
  done
  return 1
}
nothing_marked() { [ -z "$(marked "$1")" ]; }

# One case: NAME READER SESSION...; READER is "kept" or "gone".
check() {
  local name=$1 reader=$2 mark="vostrel-cleanup-$$-$RANDOM$RANDOM" fifo cat_pid session_pid
  shift 2
  fifo=$work/$name-$reader.fifo
  mkfifo "$fifo"
  cat "$fifo" >"$work/$name-$reader.log" &
  cat_pid=$!
  VOSTREL_CLEANUP_MARK=$mark VOSTREL_SESSION_LIMIT=200 "$@" sleep 987 >"$fifo" 2>&1 &
  session_pid=$!
  if ! wait_for 120 command_up "$mark"; then
    echo "FAIL: $name: the command did not start within 2 minutes" >&2
    cat "$work/$name-$reader.log" >&2
    failures=$((failures + 1))
  else
    if [ "$reader" = gone ]; then
      kill "$cat_pid"
      wait "$cat_pid" 2>/dev/null
    fi
    kill -TERM "$session_pid"
    if ! wait_for 60 nothing_marked "$mark"; then
      echo "FAIL: $name, reader $reader: left running a minute after SIGTERM:" >&2
      for pid in $(marked "$mark"); do
        echo "  $pid $( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" >&2
      done
      failures=$((failures + 1))
    else
      echo "ok: $name, reader $reader"
    fi
  fi
  # Whatever is left is ended here, so that one failure does not load the next.
  # shellcheck disable=SC2046
  kill -KILL $(marked "$mark") "$cat_pid" 2>/dev/null
  wait "$session_pid" 2>/dev/null
  wait "$cat_pid" 2>/dev/null
}

for reader in kept gone; do
  check xvfb "$reader" "$here/xvfb-session.sh" --
  check xvfb+pipewire "$reader" "$here/xvfb-session.sh" -- "$sound/pipewire-session.sh" --
  check pulseaudio "$reader" "$sound/pulse-session.sh" --
  check wayland "$reader" "$here/wayland-session.sh" --
done
rm -rf "$work"
[ "$failures" = 0 ]
