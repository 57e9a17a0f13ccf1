#!/usr/bin/env bash
# Close-the-book (Ctrl+X) hides the about window and shows it again in one
# handler. Shown so after F2 brought it up, it is still a stay-on-top window:
# above the main window, also once the reader activates the cover. Shown
# again while it is open, it keeps its place: centred at its first showing,
# the same frame after each Ctrl+X.
bin=$1
source "$(dirname "$0")/lib.sh"
xev_pid=""
stop_watch() {
    [ -z "$xev_pid" ] || { kill "$xev_pid" 2>/dev/null; wait "$xev_pid" 2>/dev/null || true; }
    xev_pid=""
}
trap 'stop_watch; stop_book' EXIT
rounds=${BOOK_E2E_ROUNDS:-3}

# The X server's reports of the window's structure (unmapped, mapped,
# moved), so that the test knows when the handler has shown it again. A
# property of the test's own, set once xev runs, tells when it listens.
watch_mapping() {
    stop_watch
    xev -id "$1" -event structure -event property >"$work/xev.log" 2>&1 &
    xev_pid=$!
    listening() { grep -q '_BOOK_E2E_MARK' "$work/xev.log"; }
    local try
    for try in 1 2 3 4 5; do
        xprop -id "$1" -f _BOOK_E2E_MARK 8s -set _BOOK_E2E_MARK "$try"
        wait_for -t 1 listening && return 0
        kill -0 "$xev_pid" 2>/dev/null || break
    done
    fail "xev never reported a change of the window"
}
remapped() { grep '^[A-Z][A-Za-z]* event' "$work/xev.log" | sed -n '/^UnmapNotify/,$p' | grep -q '^MapNotify'; }
centred() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    near "$x" $(( (sw - w) / 2 )) 1 && near "$y" $(( (sh - h) / 2 )) 1
}
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }
about_on_top() { has_state "$about" ABOVE && above "$about" "$main"; }

# ------------------------------------------------------------ stay on top
start_book "$bin"
# Away from every window: the about window closes when the pointer crosses
# its edge.
xdotool mousemove 1010 750
for round in $(seq "$rounds"); do
    keys "$main" F2
    about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "round $round: F2 showed no about window"
    check_begin "round $round: F2, then Ctrl+X: the about window stays on top"
    watch_mapping "$about"
    keys "$about" ctrl+x
    wait_for remapped || fail "round $round: Ctrl+X did not show the about window again"
    wait_for -t 1 about_on_top ||
        miss "after Ctrl+X: state $(state_of "$about" | tr '\n' ' '), bottom to top: $(names_of $(book_stacking))"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_for is_active "$main" || fail "round $round: the main window cannot be activated"
    holds 0.5 about_on_top ||
        miss "with the main window active: state $(state_of "$about" | tr '\n' ' '), bottom to top: $(names_of $(book_stacking))"
    check_end
    stop_watch
    wmctrl -i -c "$about"
    wait_gone_id "$about" || fail "round $round: the about window stayed"
done
stop_book

# ------------------------------------------------------------ its place
start_book "$bin"
xdotool mousemove 1010 750
keys "$main" F2
about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "F2 showed no about window"
check_begin "the about window centred at its first showing"
wait_for centred "$about" || miss "at $(frame_of "$about") on ${sw}x$sh"
check_end
first=$(frame_of "$about")
for round in $(seq "$rounds"); do
    check_begin "Ctrl+X $round with the about window open: its place kept"
    watch_mapping "$about"
    keys "$about" ctrl+x
    wait_for remapped || fail "Ctrl+X $round did not show the about window again"
    { wait_for -t 2 frame_is "$about" "$first" && holds 0.5 frame_is "$about" "$first"; } ||
        miss "at $(frame_of "$about"), first at $first"
    check_end
done
stop_watch
check_tally
