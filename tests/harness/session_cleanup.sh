#!/usr/bin/env bash
# The session scripts leave nothing behind when they are stopped: each one runs
# a command that would sleep for a long time, gets a SIGTERM once the command
# is up, and must end within a minute with every process it started gone. Each
# session is stopped twice: with its output still read, and after its reader
# has gone (a ctest or a terminal that ended first), where the session's first
# message about the stop meets a closed pipe. Once more it is left to reach its
# time limit (VOSTREL_SESSION_LIMIT), where it must end by itself, as a failure,
# with the same nothing left.
#
#   session_cleanup.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait_lib.sh"
e2e=$(cd "$here/../e2e" && pwd)
sound=$(cd "$here/../sound" && pwd)
work=$(mktemp -d)
failures=0

# Processes whose session marker holds the token $1: the session under test is
# started inside it, as an outer session would start it, and adds its own
# token; this script and its readers do not carry it.
marked() {
  grep -lszE "^VOSTREL_TEST_SESSION=(.*:)?$1(:.*)?\$" /proc/[0-9]*/environ | cut -d/ -f3
}
command_up() {
  local pid
  for pid in $(marked "$1"); do
    [ "$( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" = "sleep 987 " ] && return 0
  done
  return 1
}
nothing_marked() { [ -z "$(marked "$1")" ]; }

# One case: NAME HOW SESSION...; HOW is "kept" or "gone" (a SIGTERM with the
# reader of the output kept or gone), or "deadline".
check() {
  local name=$1 how=$2 mark="vostrel-cleanup-$$-$RANDOM$RANDOM" fifo cat_pid session_pid limit=200
  shift 2
  fifo=$work/$name-$how.fifo
  mkfifo "$fifo"
  cat "$fifo" >"$work/$name-$how.log" &
  cat_pid=$!
  [ "$how" = deadline ] && limit=5
  VOSTREL_TEST_SESSION=$mark VOSTREL_SESSION_LIMIT=$limit "$@" sleep 987 >"$fifo" 2>&1 &
  session_pid=$!
  if [ "$how" = deadline ]; then
    local status=0
    # The limit counts from the session's start, its servers' start-up included.
    if ! wait_for 120 session_ended "$session_pid"; then
      echo "FAIL: $name: still running 2 minutes into its 5 s limit" >&2
      failures=$((failures + 1))
    elif wait "$session_pid"; [ $? = 0 ]; then
      echo "FAIL: $name: passed when its time limit stopped it" >&2
      failures=$((failures + 1))
    else
      all_gone "$name" "$how" "$mark" "its time limit"
    fi
  elif ! wait_for 120 command_up "$mark"; then
    echo "FAIL: $name: the command did not start within 2 minutes" >&2
    cat "$work/$name-$how.log" >&2
    failures=$((failures + 1))
  else
    if [ "$how" = gone ]; then
      kill "$cat_pid"
      wait "$cat_pid" 2>/dev/null
    fi
    kill -TERM "$session_pid"
    all_gone "$name" "$how" "$mark" SIGTERM
  fi
  # Whatever is left is ended here, so that one failure does not load the next.
  # shellcheck disable=SC2046
  kill -KILL $(marked "$mark") "$cat_pid" 2>/dev/null
  wait "$session_pid" 2>/dev/null
  wait "$cat_pid" 2>/dev/null
}
session_ended() {  # (a child that ended stays a zombie until waited for)
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -z "$state" ] || [[ "$state" == Z* ]]
}
all_gone() {  # NAME HOW MARK WHAT-STOPPED-IT
  if ! wait_for 60 nothing_marked "$3"; then
    echo "FAIL: $1, $2: left running a minute after $4:" >&2
    for pid in $(marked "$3"); do
      echo "  $pid $( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" >&2
    done
    failures=$((failures + 1))
  else
    echo "ok: $1, $2"
  fi
}

for how in kept gone deadline; do
  check xvfb "$how" "$e2e/xvfb-session.sh" --
  check xvfb+pipewire "$how" "$e2e/xvfb-session.sh" -- "$sound/pipewire-session.sh" --
  check pulseaudio "$how" "$sound/pulse-session.sh" --
  check wayland "$how" "$e2e/wayland-session.sh" --
done
rm -rf "$work"
[ "$failures" = 0 ]
