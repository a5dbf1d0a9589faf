# Shared by the window_*.sh tests, which run inside xvfb-session.sh. Expects
# VOSTREL, SWAP_COUNTER and SHOTS in the environment (set by window.cmake).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../harness/x_window_lib.sh"

# Fails the test, leaving a screenshot and the list of named windows behind.
fail() {
  echo "FAIL: $*" >&2
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/failed-$(basename "$0" .sh).png" 2>/dev/null || true
  xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "' >&2 || true
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; true' EXIT
swapfile="$work/swaps"

# Starts a program with its buffer swaps counted into $swapfile; sets $pid.
start_counted() {
  VOSTREL_TEST_SWAP_FILE="$swapfile" LD_PRELOAD="$SWAP_COUNTER" "$@" &
  pid=$!
}

swaps() {
  [ -s "$swapfile" ] || { echo 0; return; }
  od -An -t u8 "$swapfile" | tr -d ' '
}

# The first visible window matching xdotool search's criteria "$@", other than
# $EXCEPT, waiting up to two minutes. xdotool's own --sync gives up with BadWindow when a
# window vanishes during its walk of the tree, so this simply asks again.
find_window() {
  local found
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --all --onlyvisible "$@" 2>/dev/null | grep -vx "${EXCEPT:-none}" | head -1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.05
  done
  return 1
}

# The visible "Brasmo - vostrel" window of process $1 (other than $EXCEPT).
show_window() {
  local candidates id
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    candidates=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "${EXCEPT:-none}" || true)
    for id in $candidates; do
      if [ "$(window_title "$id")" = "Brasmo - vostrel" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.05
  done
  fail "no window of process $1"
}

# Waits up to two minutes for the command "$@" to succeed: for an event, however
# slowly a busy machine brings it. Fails the test with the command's last output.
wait_until() {
  local last
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    last=$("$@" 2>&1) && return 0
    sleep 0.05
  done
  fail "waited two minutes for: $* (last: $last)"
}

# Holds key $2 down in window $1 until the program has drawn two frames since
# (or ended): the first frame that starts after the press reads it whenever it
# comes. The show polls its keys once a frame, so a press and release taken
# between two frames would go unseen; xdotool's plain "key" sends both at once.
press_key() {
  local before
  before=$(swaps)
  xdotool windowfocus --sync "$1" keydown "$2"
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(swaps)" -ge $((before + 2)) ] && break
    exited "$pid" && break
    sleep 0.02
  done
  xdotool keyup "$2"
  [ "$(swaps)" -ge $((before + 2)) ] || exited "$pid" || fail "no frames drawn while $2 was held"
}

exited() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -z "$state" ] || [[ "$state" == Z* ]]
}

# Waits up to $2 seconds for process $1 to end; fails unless it ends with 0.
expect_exit_zero_within() {
  local start
  start=$(date +%s%N)
  local deadline=$(( start + $2 * 1000000000 ))
  until exited "$1"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "process still running after $2 s"
    sleep 0.02
  done
  local status=0
  wait "$1" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "exit code $status"
  echo "ended with exit code 0 after $(( ($(date +%s%N) - start) / 1000000 )) ms"
}

# Fails unless the swap count grows within two minutes.
expect_frames() {
  local before after
  before=$(swaps)
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    after=$(swaps)
    [ "$after" -gt "$before" ] && return 0
    sleep 0.02
  done
  fail "no frames drawn ($1): swaps stayed at $before"
}

shot() {
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/$1.png"
}
