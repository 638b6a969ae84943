#!/usr/bin/env bash
# Runs the program on the X11 platform (xcb; DISPLAY must name a running X server, e.g. under
# xvfb-run) and checks what a desktop sees of its main window: the class of WM_CLASS is the
# desktop entry's StartupWMClass, so docks group the window under the entry, and the window
# carries the icon (_NET_WM_ICON) down to the 16 px rendering.
#   window_identity.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
program=$1
want=$(sed -n 's/^StartupWMClass=//p' "$2")
[ -n "$want" ] || { echo "no StartupWMClass in $2" >&2; exit 1; }

work=$(mktemp -d)
cd "$work"
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>"$work/stderr" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The main window is the one top-level window that is mapped; Qt's helper windows are not.
# A program that ends first says why on its standard error.
ended() {
  echo "$1" >&2
  cat "$work/stderr" >&2
  exit 1
}
# A sanitizer's build on a busy machine may take long to show it: the deadline is generous.
window=
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$pid" 2>/dev/null || ended "the program ended before its window appeared"
  for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      window=$id
      break 2
    fi
  done
  sleep 0.1
done
[ -n "$window" ] || ended "no window appeared within 120 s"

wm_class=$(xprop -id "$window" WM_CLASS)
echo "$wm_class"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p' <<<"$wm_class")
if [ "$class" != "$want" ]; then
  echo "window class \"$class\" is not the desktop entry's StartupWMClass \"$want\"" >&2
  exit 1
fi
sizes=$(xprop -id "$window" -len 10000000 _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' || true)
echo "$sizes"
grep -q 'Icon (16 x 16)' <<<"$sizes" || { echo "the window has no 16 px icon" >&2; exit 1; }
