# What the tests of real windows ask the X server about a window or the screen;
# sourced. Every helper that prints several fields prints them in the order
# X11 itself names a rectangle: position, then size.

# The client area of window $1 (without the window manager's frame): its
# absolute top-left corner and size, "X Y WIDTH HEIGHT".
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

# The window manager's frame around window $1: "LEFT RIGHT TOP BOTTOM", waiting
# up to two minutes for the window manager to frame it.
frame_extents() {
  local extents=""
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp')
    [ -n "$extents" ] && break
    sleep 0.02
  done
  echo "$extents"
}

# The title of window $1 from _NET_WM_NAME: once FLTK has set the locale, SDL
# writes WM_NAME as UTF-8, which xdotool's --name cannot read.
window_title() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Whether window $1 is mapped and viewable.
viewable() {
  [ "$(xwininfo -id "$1" 2>/dev/null | awk '/Map State/ {print $3}')" = IsViewable ]
}

# The screen's size, "WIDTHxHEIGHT".
screen_size() {
  xrandr | awk '/^Screen 0/ {print $8 "x" $10}' | tr -d ,
}
