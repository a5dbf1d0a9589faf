# Minimising stops the frames and the process sleeps (no busy loop); restoring
# resumes the frames.
source "$(dirname "$0")/window_lib.sh"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start_counted "$VOSTREL"
wid=$(show_window "$pid")
expect_frames "before minimising"

xdotool windowminimize --sync "$wid"
# The frame in progress may still be swapped: wait for a quiet half second first.
quiet() {
  local was
  was=$(swaps)
  sleep 0.5
  [ "$(swaps)" -eq "$was" ] || { echo "still drawing: swaps $was -> $(swaps)"; return 1; }
}
wait_until quiet
before=$(swaps)
ticks_before=$(cpu_ticks "$pid")
sleep 1
after=$(swaps)
ticks_after=$(cpu_ticks "$pid")
[ "$after" -eq "$before" ] || fail "frames drawn while minimised: $before -> $after"
# A process that sleeps in its wait uses (nearly) no processor time.
[ $((ticks_after - ticks_before)) -le 5 ] ||
  fail "busy while minimised: $((ticks_after - ticks_before)) clock ticks in 1 s"
echo "minimised: swaps stayed at $after, $((ticks_after - ticks_before)) clock ticks in 1 s"

xdotool windowactivate --sync "$wid"
expect_frames "after restoring"
echo "restored: swaps $(swaps)"
kill -TERM "$pid"
expect_exit_zero_within "$pid" 20
echo "PASS"
