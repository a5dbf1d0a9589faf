#!/usr/bin/env bash
# No sound device: a virtual SDL driver (dummy), and ALSA with a device that
# cannot be opened. Either way the show opens without a word, its clock runs
# on (the picture goes on changing: a standing clock stops the boil too) and
# Escape ends it with exit code 0. That the silent show also ends by itself
# with its music is the soak test's business (soak.cmake).
source "$(dirname "$0")/dialog_lib.sh"

frame() {
  import -window root "$workdir/$1.png" 2>/dev/null || fail "no screenshot"
}

for driver in dummy alsa; do
  export SDL_AUDIODRIVER=$driver
  export AUDIODEV=hw:CARD=novostrelcard
  start_vostrel
  w=$(dialog_window)
  press "$w" Return
  show=$(window_titled "$SHOW_TITLE") || fail "$driver: no show window"
  await_frames 2
  frame early
  # However slowly the frames come: a standing clock never changes the picture.
  changed=0
  for _ in $(seq 60); do
    await_frames 2
    frame later
    changed=$(compare -metric AE "$workdir/early.png" "$workdir/later.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 1000 ] 2>/dev/null && break
  done
  xdotool search --name '^Error$' >/dev/null 2>&1 && fail "$driver: an Error box appeared"
  [ "${changed%% *}" -gt 1000 ] 2>/dev/null || fail "$driver: the show stood still ($changed pixels changed)"
  press "$show" Escape
  status=$(exit_code)
  [ "$status" = 0 ] || fail "$driver: exit code $status"
  echo "$driver: $changed pixels changed, exit 0"
done
echo "no sound device ok"
