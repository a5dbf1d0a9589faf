#!/usr/bin/env bash
# The page as a visitor plays it: a browser, headful on the X display and
# playing into the sound server of the environment (PULSE_SERVER), opens the
# page; the show is started from outside (start_show.sh --title with the page's
# title). Ends once a show has been played to its end and the start screen is
# back (the page puts its own title back), closing the browser; exit code 0.
# PAGE_TITLE names another page's title, for another page that does the same.
#
#   tests/avsync/page_in_browser.sh chromium|firefox|webkit PAGE
#
# The screen is set to 1024x768 first (the mode must be on the screen's list,
# e.g. xvfb-session.sh --mode 1024x768@60): the page's preset, so that the
# fullscreen canvas covers the screen pixel for pixel.
set -euo pipefail
[ $# = 2 ] || { echo "usage: $0 chromium|firefox|webkit PAGE" >&2; exit 2; }
engine=$1
url=$(realpath "$2")
url="file://$url"
title=${PAGE_TITLE:-"Vostrel - By Brasmo - Presmund 3 - 2006"}

xrandr --output "$(xrandr | awk '/ connected/ {print $1; exit}')" --mode 1024x768_60 >/dev/null

profile=$(mktemp -d)
browser=""
finish() {
  if [ -n "$browser" ]; then
    kill -TERM -- "-$browser" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 -- "-$browser" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$browser" 2>/dev/null || true
  fi
  rm -rf "$profile"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

case $engine in
  chromium)
    # WebGL through SwiftShader, as the page's tests draw it; no sandbox as root,
    # and no bar above the page to say so (it would push the fullscreen show down).
    setsid chromium --user-data-dir="$profile" --no-first-run --no-default-browser-check \
      --no-sandbox --test-type --password-store=basic --use-angle=swiftshader --enable-unsafe-swiftshader \
      --window-position=0,0 --window-size=1024,768 "$url" >"$profile/log" 2>&1 &
    ;;
  firefox)
    # No first-run pages, no fullscreen notice over the show, WebGL on
    # whatever renderer the display has.
    cat >"$profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("full-screen-api.warning.timeout", 0);
user_pref("full-screen-api.transition-duration.enter", "0 0");
user_pref("full-screen-api.transition-duration.leave", "0 0");
user_pref("webgl.force-enabled", true);
EOF
    setsid firefox-esr --no-remote --profile "$profile" --width 1024 --height 768 "$url" \
      >"$profile/log" 2>&1 &
    ;;
  webkit)
    # WebKitGTK's own small browser; its sound goes through GStreamer to the server.
    XDG_DATA_HOME=$profile XDG_CACHE_HOME=$profile \
      setsid /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser --enable-fullscreen=true \
      --enable-webaudio=true --enable-webgl=true "$url" >"$profile/log" 2>&1 &
    ;;
  *) echo "page_in_browser: unknown engine $engine" >&2; exit 2 ;;
esac
browser=$!

# The page's window, then the show (another title), then the start screen back.
# The browser adds its own name after the page's title.
name() { xdotool search --onlyvisible --name "^${title}( (-|—) .*)?\$" getwindowname 2>/dev/null | head -1; }
until [ -n "$(name)" ]; do
  kill -0 "$browser" 2>/dev/null || { cat "$profile/log" >&2; exit 1; }
  sleep 0.2
done
until [ -z "$(name)" ]; do sleep 0.2; done
until [ -n "$(name)" ]; do
  kill -0 "$browser" 2>/dev/null || { cat "$profile/log" >&2; exit 1; }
  sleep 0.2
done
