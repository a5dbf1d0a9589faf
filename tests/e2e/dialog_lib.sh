# Shared steps of the dialog's end-to-end scripts; sourced, run inside
# xvfb-session.sh with the executable as $1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../harness/x_window_lib.sh"

VOSTREL=$1
SHOW_TITLE="Brasmo - vostrel"
# The dialog's caption (DIALOG_TITLE) and preset mode (PRESET_MODE, WxH), from
# the dialog's model through tests/setup/dialog_facts.
dialog_facts=$("${VOSTREL_DIALOG_FACTS:?names the dialog_facts tool of the build under test}") ||
  { echo "FAIL: $VOSTREL_DIALOG_FACTS did not run" >&2; exit 1; }
eval "$dialog_facts"
workdir=$(mktemp -d)
pid=""
watch_pid=""

fail() {
  echo "FAIL: $*" >&2
  [ -s "$workdir/stderr" ] && { echo "the program's stderr:"; tail -20 "$workdir/stderr"; } >&2
  exit 1
}

finish() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap finish EXIT

# Starts the program and records, in the background, whether a window with
# the show's title ever appears.
start_vostrel() {
  rm -f "$workdir/pid" "$workdir/status" "$workdir/show_seen" "$workdir/swaps" "$workdir/passes"
  # The exit code is kept in a file: the command substitutions that ask for it
  # run in subshells, which cannot wait for the program.
  (
    # Its buffer swaps are counted when the session gives the counter (SWAP_COUNTER).
    VOSTREL_TEST_SWAP_FILE="$workdir/swaps" LD_PRELOAD="${SWAP_COUNTER:-}" "$VOSTREL" 2>"$workdir/stderr" &
    echo $! >"$workdir/pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$workdir/status"
  ) &
  until [ -s "$workdir/pid" ]; do sleep 0.01; done
  pid=$(cat "$workdir/pid")
  (
    while kill -0 "$pid" 2>/dev/null; do
      if xdotool search --name "^${SHOW_TITLE}\$" >/dev/null 2>&1; then touch "$workdir/show_seen"; fi
      echo >>"$workdir/passes"
      sleep 0.05
    done
  ) &
  watch_pid=$!
}

# The program's visible window with the given exact title (other than $EXCEPT),
# waiting up to two minutes.
window_titled() {
  local title=$1
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$w" = "${EXCEPT:-none}" ] && continue
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# The dialog, once the window manager has placed it: clicks aimed at its client
# coordinates would miss while it is still being moved to the centre.
dialog_window() {
  local w last="" now
  w=$(window_titled "$DIALOG_TITLE") || fail "no dialog window titled '$DIALOG_TITLE'"
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(client_geometry "$w")
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.1
  done
  echo "$w"
}

# Buffer swaps of the program so far (0 without the counter).
swaps() {
  [ -s "$workdir/swaps" ] || { echo 0; return; }
  od -An -t u8 "$workdir/swaps" | tr -d ' '
}

# Waits up to two minutes for the program to draw $1 more frames.
await_frames() {
  local until=$(( $(swaps) + $1 ))
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(swaps)" -ge "$until" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while frames were awaited"
    sleep 0.05
  done
  fail "no frames drawn: swaps stayed at $(swaps), want $until"
}

# Presses a key in a window. In the show the key is held until the show has
# drawn two frames since (or ended): it polls its key states once a frame, so a
# press and release between two frames would go unseen. The dialog and the
# message boxes act on the key event itself.
press() {
  local before
  if [ "$(xdotool getwindowname "$1" 2>/dev/null)" != "$SHOW_TITLE" ] || [ -z "${SWAP_COUNTER:-}" ]; then
    xdotool windowfocus --sync "$1" key "$2"
    return
  fi
  before=$(swaps)
  xdotool windowfocus --sync "$1" keydown "$2"
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(swaps)" -ge $((before + 2)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  xdotool keyup "$2"
}

# Clicks at a point given in the window's client coordinates.
click_at() {
  read -r x y _ _ < <(client_geometry "$1")
  xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
}

# Waits up to $1 seconds for the program to end; prints its exit code. By
# default 20 s: generous for a program told to end, and well under the show's
# length, so that a show that ignored what should end it does not pass by
# ending with its music.
exit_code() {
  local deadline=$((SECONDS + ${1:-20}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -s "$workdir/status" ] && { cat "$workdir/status"; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# Whether a show window has appeared so far: waits for the watcher to look once more.
show_was_seen() {
  local passes
  passes=$(wc -l <"$workdir/passes" 2>/dev/null || echo 0)
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$watch_pid" 2>/dev/null || break
    [ "$(wc -l <"$workdir/passes" 2>/dev/null || echo 0)" -gt "$((passes + 1))" ] && break
    sleep 0.05
  done
  [ -e "$workdir/show_seen" ]
}

# The program's windows that are on the screen now, one id a line.
mapped_windows() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true
}

# Fails unless the show's window is the program's only window on the screen.
only_show_mapped() {
  local show=$1 w
  for w in $(mapped_windows); do
    [ "$w" = "$show" ] && continue
    fail "window $w ('$(xdotool getwindowname "$w" 2>/dev/null)') is on the screen beside the show ($2)"
  done
  viewable "$show" || fail "show not viewable ($2)"
}

# Waits up to two minutes for the screen to have the given size.
await_screen_size() {
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(screen_size)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program, presses Enter in its dialog and waits for the fullscreen
# show at the preselected mode; sets $show to its window. (Not for a command
# substitution: $pid must reach the caller.)
start_fullscreen_show() {
  local w
  start_vostrel
  w=$(dialog_window)
  press "$w" Return
  show=$(window_titled "$SHOW_TITLE") || fail "no show window"
  await_screen_size "$PRESET_MODE" || fail "screen is $(screen_size) during the show"
}
