#!/usr/bin/env bash
# The real program under X with a window manager: its main window is mapped
# with the book's caption, centred, has the keyboard, and no other window of
# the book shows.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
"$bin" >"$work/out.log" 2>&1 &
pid=$!

caption="  별무리 정원 - 버슬 시집"
# By exact name: xdotool's regex search misreads Korean and can take the splash.
find_window "$pid" "$caption" >/dev/null || { echo "main window never mapped"; cat "$work/out.log"; exit 1; }
# Only one window of the program is viewable, once the splash (which can
# carry the book's name for a moment) has gone.
wait_for only_window_shown "$pid" ||
    { echo "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) windows visible"; exit 1; }
win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
name=$(xprop -id "$win" _NET_WM_NAME | sed -e 's/^[^"]*"//' -e 's/"$//')
[ "$name" = "$caption" ] || { echo "caption is '$name'"; exit 1; }
# The splash, shown first and never given the keyboard, leaves it to the
# main window: the window manager's active window is the book's.
wait_for is_active "$win" || fail "the active window is $(active_window), not the main window $win"

# The frame (the client's parent under the window manager) is centred, once
# the window manager has placed it.
read -r sw sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
fx="" fy="" fw="" fh="" ex="" ey=""
centred() {
    local frame
    frame=$(xwininfo -tree -id "$win" | awk '/Parent window id/{print $4}')
    read -r fx fy fw fh < <(xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    [ -n "$fh" ] || return 1
    ex=$(( (sw - fw) / 2 )); ey=$(( (sh - fh) / 2 ))
    near "$fx" "$ex" 3 && near "$fy" "$ey" 3
}
wait_for centred || { echo "frame at $fx,$fy ${fw}x$fh, expected about $ex,$ey"; exit 1; }
# Client area 527 x 375 at 96 dpi, under the menu bar.
read -r cw ch < <(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$cw" = 527 ] && [ "$ch" -gt 375 ] && [ "$ch" -lt 420 ] || { echo "window ${cw}x$ch"; exit 1; }
echo "1 passed, 0 failed"
