#!/usr/bin/env bash
# Under a window manager that composites the screen (mutter, as GNOME's X11
# session runs it), the splash reaches the screen before it goes: a frame
# the compositor drew shows it. Judged from the screen as the compositor
# draws it, at a point of the splash's grey strip (clGray, 808080) left of
# its title, in each of five starts.
bin=$1
# mutter wants a session bus; one of the test's own.
[ -n "${BOOK_E2E_BUS:-}" ] || BOOK_E2E_BUS=1 exec dbus-run-session -- bash "$0" "$@"
BOOK_E2E_WM=openbox
source "$(dirname "$0")/lib.sh"
xwatch=${BOOK_XWATCH:-$(dirname "$bin")/tests/book_xwatch}
[ -x "$xwatch" ] || fail "no watcher at $xwatch (BOOK_XWATCH)"
files=$(mktemp -d)
helper="" mutter=""
cleanup() {
    [ -n "$helper" ] && { kill "$helper" 2>/dev/null || true; wait "$helper" 2>/dev/null || true; }
    stop_book
    [ -n "$mutter" ] && { kill "$mutter" 2>/dev/null || true; wait "$mutter" 2>/dev/null || true; }
    rm -rf "$files"
}
trap cleanup EXIT

# mutter in place of the window manager start_x brought up, once that is
# gone (it deletes its properties as it goes, mutter's among them were
# mutter quicker).
kill "$X_WM_PID"
wait "$X_WM_PID" 2>/dev/null || true
mkdir -p "$files/home" && mkdir -p -m 700 "$files/run"
HOME=$files/home XDG_RUNTIME_DIR=$files/run GSETTINGS_BACKEND=memory \
    mutter --x11 --replace </dev/null >"$files/mutter.log" 2>&1 &
mutter=$!
composites() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_FRAME_DRAWN; }
wait_for -t 20 composites || fail "mutter did not come up: $(tail -n 5 "$files/mutter.log")"

# The splash is 400 x 213 at 120 dpi, centred: 325 x 173 here. Its grey
# strip (Panel9, from 44, 34 in the client) at 60, 106 of the design.
x=$(( (1024 - 325) / 2 + 60 * 13 / 16 ))
y=$(( (768 - 173) / 2 + 106 * 13 / 16 ))
seen=0
for round in 1 2 3 4 5; do
    "$xwatch" shows --pixel "$x,$y" --timeout-ms 30000 >"$files/shows" &
    helper=$!
    wait_for grep -qx ready "$files/shows" || fail "the watcher did not start"
    start_book "$bin"
    kill "$helper"; wait "$helper" 2>/dev/null || true; helper=""
    # From the splash's mapping until it left: the first window of the book.
    if awk -v pid="$pid" '
        $1 == "show" && $4 == pid && from == "" { from = $2; w = $3 }
        $1 == "hide" && $3 == w && until == "" { until = $2 }
        $1 == "pixel" && from != "" && until == "" && $3 == "808080" { drawn = 1 }
        END { exit !drawn }' "$files/shows"; then
        seen=$(( seen + 1 ))
    else
        echo "round $round: the splash never reached the screen: $(tr '\n' ';' <"$files/shows")" >&2
    fi
    stop_book
    pid="" work=""
done
echo "the splash on the screen in $seen of 5 starts"
[ "$seen" = 5 ] || fail "the splash reached the screen in $seen of 5 starts"
echo "1 passed, 0 failed"
