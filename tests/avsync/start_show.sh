#!/usr/bin/env bash
# Starts the show as a user does: waits for the setup dialog to be shown, then
# presses Enter (held for a tenth of a second, like a person's key press).
set -euo pipefail
title="Vostrel   -   By Brasmo    -   Presmund 3 - 2006"
deadline=$((SECONDS + 240))
window=""
while [ -z "$window" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "start_show: no dialog within four minutes" >&2; exit 1; }
  window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1) || true
  [ -n "$window" ] || sleep 0.1
done
xdotool windowfocus --sync "$window" keydown Return
sleep 0.1
xdotool keyup Return
