#!/usr/bin/env bash
# Makes docs/zorvik.png, the README's picture: the main window with examples/shop.gps in the editor and,
# beside it, the chart of its table after a run.
#
#   docs/screenshot.sh            (after ./test or ./zorvik has built build/)
#
# It starts the program from build/bin under a virtual display (Xvfb), drives it as a user would with
# xdotool (F9 runs the model, Enter closes the end message, Ctrl+Tab goes to the next page) and grabs the
# screen with ImageMagick's import. Needs the packages of setup/docs-packages (it installs them as ./test
# does). When the window changes, run it again and look at the picture; if the chart's tab has moved,
# set CHART_TAB below to where "Grafikon" now stands on the tables page (x y from the window's corner).
set -euo pipefail
ZORVIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ZORVIK_ROOT/setup/bootstrap.sh"
zorvik_install_packages debian-packages docs-packages

CHART_TAB="178 96"
program="$ZORVIK_ROOT/build/bin/zorvik"
[ -x "$program" ] || { echo "No $program: build first (./test)." >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid="" zorvik_pid=""
cleanup() {
    [ -n "$zorvik_pid" ] && kill "$zorvik_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on the descriptor it is given.
Xvfb -displayfd 3 -screen 0 960x640x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# The model in a folder of its own, so that its listing and report land there; the user's folders too.
cp "$ZORVIK_ROOT/examples/shop.gps" "$work/"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$program" "$work/shop.gps" \
    >"$work/zorvik.log" 2>&1 &
zorvik_pid=$!

window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Zorvik : shop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "The window did not open:" >&2; cat "$work/zorvik.log" >&2; exit 1; }
sleep 3   # the splash window closes by itself
import -window root "$work/model.png"
xdotool mousemove 480 560 click 1   # below the model's last line: the editor takes the keys

xdotool key F9
sleep 2
xdotool key Return   # "Simulacija je uspesno zavrsena"
sleep 1
xdotool key ctrl+Tab   # from the report to the tables and charts
sleep 1
# shellcheck disable=SC2086
xdotool mousemove $CHART_TAB click 1
sleep 2
import -window root "$work/chart.png"

convert "$work/model.png" "$work/chart.png" -resize 70% +append -bordercolor '#888888' -border 1 \
    "$ZORVIK_ROOT/docs/zorvik.png"
echo "Wrote $ZORVIK_ROOT/docs/zorvik.png"
