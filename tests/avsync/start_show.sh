#!/usr/bin/env bash
# Starts the show as a user does: waits for the setup dialog to be shown, then
# presses Enter (held for a tenth of a second, like a person's key press).
# --title REGEX waits for another window instead, e.g. a browser's with the page.
set -euo pipefail
title="^Vostrel   -   By Brasmo    -   Presmund 3 - 2006\$"
settle=0
# A page's window has its title before its scripts run: a visitor reads it first.
[ "${1:-}" = --title ] && title=$2 settle=2
deadline=$((SECONDS + 240))
window=""
while [ -z "$window" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "start_show: no dialog within four minutes" >&2; exit 1; }
  window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1) || true
  [ -n "$window" ] || sleep 0.1
done
sleep "$settle"
xdotool windowfocus --sync "$window" keydown Return
sleep 0.1
xdotool keyup Return
