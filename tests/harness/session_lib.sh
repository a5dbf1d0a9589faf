# The process bookkeeping every session script shares (X: tests/e2e/xvfb-session.sh,
# Wayland: tests/e2e/wayland-session.sh, PulseAudio and PipeWire:
# tests/sound/{pulse,pipewire}-session.sh, Wine: tests/win32/wine-run); sourced.
#
# One marker: every process a session starts carries VOSTREL_TEST_SESSION in
# its environment, a list of tokens, one per session it runs in ("outer:inner"
# when sessions nest), so whatever outlives the test is found afterwards, also
# what left its process group or was handed to init, and an outer session still
# finds what an inner one left. Helpers (servers, window managers, compositors)
# run in process groups of their own and are stopped group by group; the
# command runs in one group too. A command that leaves anything running fails,
# and whatever is left is killed.
#
# One time limit: VOSTREL_SESSION_LIMIT, in seconds (none when unset). The test
# helpers set it from each test's TIMEOUT, less room for this cleanup, so that a
# hang ends with every server stopped before ctest kills the test; a nested
# session inherits it, so the outermost session's deadline comes first.
#
#   session_begin [SECONDS]     mark, and end the session with TERM after SECONDS
#                               (VOSTREL_SESSION_LIMIT by default)
#   session_helper NAME CMD...  start a helper in a group of its own (sets $helper_pid)
#   session_run CMD...          run the command in a group of its own; sets $status
#   session_end [CODE]          from the EXIT trap: the command's leftovers, then the
#                               helpers; sets $session_code, the exit code to end with
#                               (CODE, or $? by default, turned into a failure by a
#                               leftover)
#
# A session's traps: session_end on EXIT, and an exit on TERM, INT, HUP and PIPE
# (a write to a reader that has gone), so that the cleanup runs on each.

set -m  # job control: each background job gets a process group of its own

session_token=""
session_groups=()       # helpers' process groups, stopped last-in first-out
session_command_group=""
session_command_done=0
session_watchdog=""
session_deadline=""
status=1

session_begin() {
  local limit=${1:-${VOSTREL_SESSION_LIMIT:-}}
  session_token="vostrel-session-$$-$RANDOM$RANDOM"
  export VOSTREL_TEST_SESSION=${VOSTREL_TEST_SESSION:+$VOSTREL_TEST_SESSION:}$session_token
  if [ -n "$limit" ]; then
    [[ "$limit" =~ ^[0-9]+$ ]] || { echo "session time limit '$limit': want seconds" >&2; exit 2; }
    export VOSTREL_SESSION_LIMIT=$limit  # for what runs inside, nested sessions too
    session_deadline=$limit
    # Sends TERM to this script once the time is up: its trap then stops the
    # command and every helper, which ctest's own kill at its timeout would
    # not do for whatever left the process tree.
    (trap - EXIT TERM INT HUP; sleep "$limit"; kill -TERM $$ 2>/dev/null) >/dev/null 2>&1 &
    session_watchdog=$!
    disown "$session_watchdog"  # its end is no news
  fi
}

session_helper() {
  local name=$1
  shift
  "$@" &
  helper_pid=$!
  session_groups+=("$helper_pid:$name")
}

session_run() {
  status=0
  "$@" &
  session_command_group=$!
  wait "$session_command_group" || status=$?
  session_command_done=1
}

# Pids of the marked processes outside this script's group, the watchdog's and
# the groups in "$@". Reads /proc with builtins only: any process started to
# read it would be marked too.
session_marked() {
  local own_group line pid state parent group var skip
  IFS= read -r line </proc/$$/stat
  read -r state parent own_group _ <<<"${line##*) }"
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = $$ ] && continue
    { IFS= read -r line <"$dir/stat"; } 2>/dev/null || continue
    # The command name in "(...)" may hold spaces: the fields after it.
    read -r state parent group _ <<<"${line##*) }"
    [ "$group" = "$own_group" ] && continue
    [ -n "$session_watchdog" ] && [ "$group" = "$session_watchdog" ] && continue
    [ "$state" = Z ] && continue  # ended, not yet collected by its parent
    skip=0
    for g in "$@"; do [ "$group" = "$g" ] && skip=1; done
    [ "$skip" = 1 ] && continue
    while IFS= read -r -d '' var; do
      if [[ "$var" == VOSTREL_TEST_SESSION=* && ":${var#*=}:" == *":$session_token:"* ]]; then
        echo "$pid"
        break
      fi
    done 2>/dev/null <"$dir/environ"
  done
}

describe() {
  local pid=$1 cmdline=""
  { IFS= read -r -d '' cmdline <"/proc/$pid/cmdline"; } 2>/dev/null || true
  echo "pid $pid ($cmdline)"
}

# Waits up to $1 seconds for the marked processes outside the groups "${@:2}"
# to end by themselves; prints those left.
session_wait_gone() {
  local seconds=$1 left
  shift
  for _ in $(seq $((seconds * 10))); do
    left=$(session_marked "$@")
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  echo "$left"
}

# Stops process group $1: TERM, then KILL after $2 seconds.
stop_group() {
  local group=$1 grace=$2
  kill -TERM -- "-$group" 2>/dev/null || return 0
  kill -CONT -- "-$group" 2>/dev/null || true  # a stopped process cannot act on TERM
  for _ in $(seq $((grace * 10))); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- "-$group" 2>/dev/null || true
}

session_end() {
  local code=${1:-$?} left pid helper_groups=() entry
  set +e
  trap - TERM INT HUP
  # Whoever read our output (ctest, a terminal) may be gone: a message to it
  # must not end this script halfway through, leaving the session running.
  trap '' PIPE
  # The watchdog with its sleep: a group of its own.
  [ -n "$session_watchdog" ] && kill -- "-$session_watchdog" 2>/dev/null
  for entry in "${session_groups[@]}"; do helper_groups+=("${entry%%:*}"); done
  # The command's group first, stopped here on a timeout or a signal. After a
  # normal end what is left in it is judged below with the rest.
  if [ "$session_command_done" = 0 ] && [ -n "$session_command_group" ] &&
    kill -0 -- "-$session_command_group" 2>/dev/null; then
    echo "FAIL: the session ended by a signal (exit $code${session_deadline:+; its deadline is $session_deadline s}): stopping the command" >&2
    stop_group "$session_command_group" 5
  fi
  # What the command started and left: given a few seconds to end by itself (a
  # process that follows its parent out), then reported and killed.
  left=$(session_wait_gone 10 "${helper_groups[@]}")
  if [ -n "$left" ]; then
    for pid in $left; do
      echo "FAIL: left running after the test: $(describe "$pid")" >&2
      kill -KILL "$pid" 2>/dev/null
    done
    [ "$code" = 0 ] && code=1
  fi
  local i
  for ((i = ${#session_groups[@]} - 1; i >= 0; i--)); do
    stop_group "${session_groups[i]%%:*}" 5
    wait "${session_groups[i]%%:*}" 2>/dev/null
  done
  # Whatever a helper left (a server's own children that changed group).
  left=$(session_wait_gone 5)
  for pid in $left; do
    echo "FAIL: a helper left running: $(describe "$pid")" >&2
    kill -KILL "$pid" 2>/dev/null
    [ "$code" = 0 ] && code=1
  done
  session_code=$code
}
