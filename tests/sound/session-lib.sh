# shellcheck shell=bash disable=SC2154
# What pulse-session.sh and pipewire-session.sh share: every process of the
# session (the servers, the command and whatever it started) carries
# VOSTREL_SESSION_TAG in its environment, so that the cleanup finds them all,
# also those that left the process tree; the command runs under a time limit of
# its own, well under ctest's, so that a hang ends with the cleanup run.
#
# Sourced after `workdir` is made; the script then calls run_command "$@".

export VOSTREL_SESSION_TAG=$workdir
# Seconds the command may run: a test's TIMEOUT must leave room beyond this
# (the default is under the shortest TIMEOUT of the tests that run a session).
session_limit=${VOSTREL_SESSION_LIMIT:-100}
[[ "$session_limit" =~ ^[0-9]+$ ]] || { echo "VOSTREL_SESSION_LIMIT: seconds" >&2; exit 2; }
command_pid=""

# The processes, other than this script, whose environment carries our tag.
session_processes() {
  local environ pid
  for environ in $(grep -lszxF "VOSTREL_SESSION_TAG=$VOSTREL_SESSION_TAG" /proc/[0-9]*/environ); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    # The search itself carries the tag too: only what is still alive counts.
    [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] || ! kill -0 "$pid" 2>/dev/null || echo "$pid"
  done
  return 0
}

# Ends the command and every server of the session, and exits with `status`
# (the script's exit code so far). A stopped server (a stall test that died
# between its kill -STOP and kill -CONT) is woken first, or it would never act
# on the signal. `servers` lists the servers' ids in the order they started.
# Anything of the session alive after that was left behind by the command: it
# is killed, named, and turns the exit code into a failure.
end_session() {
  set +e  # every step is tried, whatever the one before did
  # Whoever read our output may be gone: a message must not end the cleanup.
  trap '' PIPE
  local status=$1 pid i left own
  own=$(session_processes)
  # shellcheck disable=SC2086
  [ -n "$own" ] && kill -CONT $own 2>/dev/null
  [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null && wait "$command_pid" 2>/dev/null
  for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
    kill -TERM "${servers[i]}" 2>/dev/null && wait "${servers[i]}" 2>/dev/null
  done
  # What the command started and did not end gets a moment to go by itself.
  for _ in $(seq 50); do
    left=$(session_processes)
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    for pid in $left; do
      echo "FAIL: left behind: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    done
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null
    [ "$status" = 0 ] && status=1
  fi
  rm -rf "$workdir"
  exit "$status"
}

# Runs the command in the background (so that a signal to this script is handled
# at once), under the session's time limit; its exit code, or 124 on a timeout.
run_command() {
  local status=0
  timeout -k 5 "$session_limit" "$@" &
  command_pid=$!
  wait "$command_pid" || status=$?
  command_pid=""
  [ "$status" = 124 ] && echo "FAIL: the command did not end within ${session_limit} s" >&2
  return "$status"
}
