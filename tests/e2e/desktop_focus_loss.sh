#!/usr/bin/env bash
# Another window over the fullscreen show takes the focus: the show stays on the
# screen, in its mode, and keeps drawing.
source "$(dirname "$0")/dialog_lib.sh"
start_fullscreen_show
await_frames 2
xmessage -geometry +40+40 "over the show" &
other=$!
for _ in $(seq 600); do xdotool search --onlyvisible --class "^Xmessage$" >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --class "^Xmessage$" >/dev/null 2>&1 || fail "the other window did not appear"
# A show that reacted to the lost focus (by leaving its mode, hiding or
# stopping) has done so by the time it has drawn a few frames more.
await_frames 5
[ "$(screen_size)" = 1024x768 ] || fail "the mode went back to $(screen_size) when the show lost focus"
viewable "$show" || fail "the show was hidden"
# The picture on the screen changes, however long the next change takes.
import -window root "$workdir/a.png"
changed=0
for _ in $(seq 60); do
  await_frames 1
  import -window root "$workdir/b.png"
  changed=$(compare -metric AE "$workdir/a.png" "$workdir/b.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 0 ] 2>/dev/null && break
done
[ "${changed%% *}" -gt 0 ] 2>/dev/null || fail "the show stopped drawing behind the other window ($changed)"
kill "$other"
wait "$other" 2>/dev/null || true
press "$show" Escape
[ "$(exit_code)" = 0 ] || fail "exit code not 0"
echo "focus loss ok"
