#!/usr/bin/env bash
# How long a browser takes from drawing a frame to showing it, on a private X
# server at 1024x768: the probe page in the browser, started by Enter, read off
# the screen by present_probe.
#
#   bench/present_probe.sh chromium|firefox|webkit [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:?usage: $0 chromium|firefox|webkit [BUILD_DIR]}
build=${2:-build}
exec tests/e2e/xvfb-session.sh --timeout 300 --mode 1024x768@60 -- bash -c '
  set -e
  PAGE_TITLE="present probe" tests/avsync/page_in_browser.sh "$1" bench/present_probe.html &
  browser=$!
  tests/avsync/start_show.sh --title "^present probe"
  "$2/bench/present_probe" 15
  wait "$browser"' probe "$engine" "$build"
