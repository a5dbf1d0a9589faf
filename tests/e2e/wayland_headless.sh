#!/usr/bin/env bash
# The program under weston's headless backend (run inside wayland-session.sh).
# That compositor has no input devices, so nothing can be typed: XTEST input
# into its XWayland crashes XWayland 22.1 there, and SDL 2.26's own Wayland
# driver crashes while starting on a compositor without a seat. What can be
# checked:
#   - the show (the windowed test entry, with short fixture music) plays to its
#     end and exits 0 through XWayland, which SDL picks when DISPLAY is set;
#   - the setup dialog opens on XWayland and a SIGTERM leaves it as cancelled,
#     exit 0, no show;
#   - without DISPLAY (no XWayland) the program says the dialog needs it and
#     exits 1, instead of FLTK's bare "Can't open display";
#   - asked for SDL's Wayland driver, the show says the compositor has no seat
#     and exits 1 instead of crashing in SDL.
# usage: wayland_headless.sh VOSTREL SHOW-FIXTURES MUSIC-SECONDS
set -uo pipefail
vostrel=$1
show=$2
music=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
eval "$("${VOSTREL_DIALOG_FACTS:?names the dialog_facts tool}")"  # DIALOG_TITLE, PRESET_MODE

echo "weston at $WAYLAND_DISPLAY, XWayland at $DISPLAY"

start=$(date +%s.%N)
timeout 60 "$show" 2>"$work/show.err"
status=$?
elapsed=$(awk "BEGIN { printf \"%.2f\", $(date +%s.%N) - $start }")
echo "show through XWayland: exit $status after $elapsed s for $music s of music"
[ "$status" -eq 0 ] || { cat "$work/show.err"; fail "the show did not exit 0"; }
awk "BEGIN { exit !($elapsed >= $music - 0.5 && $elapsed <= $music + 10) }" ||
  fail "the show did not play to the end of its music"

"$vostrel" 2>"$work/dialog.err" &
pid=$!
found=""
for _ in $(seq 200); do
  found=$(xdotool search --onlyvisible --pid "$pid" --name "^${DIALOG_TITLE}\$" 2>/dev/null | head -1)
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || { kill -9 "$pid"; fail "no dialog on XWayland"; }
if [ -n "${SCREENSHOT:-}" ]; then import -window "$found" "$SCREENSHOT" || true; fi
kill -TERM "$pid"
wait "$pid"
status=$?
echo "dialog on XWayland, window $found; after SIGTERM exit $status"
[ "$status" -eq 0 ] || { cat "$work/dialog.err"; fail "a cancelled dialog must exit 0"; }

env -u DISPLAY timeout 30 "$vostrel" 2>"$work/nodisplay.err"
status=$?
echo "without DISPLAY: exit $status: $(grep -v '^ALSA' "$work/nodisplay.err")"
[ "$status" -eq 1 ] || fail "expected exit 1 without an X display"
grep -q "The setup dialog needs an X display, and DISPLAY is not set. Under Wayland" "$work/nodisplay.err" ||
  fail "no clear message without an X display"

env -u DISPLAY SDL_VIDEODRIVER=wayland timeout 30 "$show" 2>"$work/noseat.err"
status=$?
echo "SDL's Wayland driver without a seat: exit $status: $(grep -v '^ALSA' "$work/noseat.err" | head -1)"
[ "$status" -eq 1 ] || fail "expected exit 1 on a compositor without a seat"
grep -q "the Wayland compositor has no keyboard or pointer (no seat)" "$work/noseat.err" ||
  fail "no clear message without a seat"
