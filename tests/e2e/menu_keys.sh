#!/usr/bin/env bash
# Alt with a menu letter pressed in a palette opens the main window's
# drop-down, with the main window active (a screen reader reads no menu of
# a window that is not); with the window manager stopped the drop-down still
# opens within the book's bound, and the book goes on answering.
bin=$1
source "$(dirname "$0")/lib.sh"
trap 'kill -CONT "${X_WM_PID:-0}" 2>/dev/null || true; stop_book' EXIT
start_book "$bin"
open_book
find_open_book
keys "$dedication" Escape
wait_for is_active "$palette" || fail "the palette does not have the keyboard"

# The drop-down is a window of its own: one more of the book's on screen.
shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(shown)
keys "$palette" alt+q
wait_for -t 2 test "$(shown)" -gt "$before" || fail "Alt+Q in the palette opened no drop-down"
wait_for is_active "$main" || fail "the main window is not active with its drop-down open"
xdotool key Escape
wait_for test "$(shown)" -eq "$before" || fail "the drop-down did not close"

# The window manager stopped: it answers no activation. The drop-down opens
# all the same, within the bound of the wait (500 ms) and the time to see it.
[ -n "${X_WM_PID:-}" ] || fail "no window manager of the test's own"
keys "$palette" Down
kill -STOP "$X_WM_PID"
t0=${EPOCHREALTIME/[.,]/}
xdotool key alt+q
xdotool keyup alt
wait_for -t 3 test "$(shown)" -gt "$before" || fail "with the window manager stopped, no drop-down"
took=$(( (${EPOCHREALTIME/[.,]/} - t0) / 1000 ))
[ "$took" -lt 2000 ] || fail "the drop-down took $took ms"
xdotool key Escape
kill -CONT "$X_WM_PID"
# The book still answers: F1 brings the help window.
keys "$palette" F1
find_window "$pid" '.......' >/dev/null || fail "no help window after the window manager came back"
echo "drop-down with the window manager stopped after $took ms"
echo "1 passed, 0 failed"
