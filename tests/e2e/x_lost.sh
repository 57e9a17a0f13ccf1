#!/usr/bin/env bash
# The X server lost while a video plays in the player: the program must end
# with a non-zero status of its own, never by a signal (a crash, a core).
# The race that crashed it came in about half of the runs, so the test runs
# several times, each with an X server of its own that it kills.
bin=$1
runs=${2:-4}
unset BOOK_E2E_WM
source "$(dirname "$0")/lib.sh"

files=$(mktemp -d)
trap 'xdotool keyup Return 2>/dev/null || true; stop_book; stop_x; rm -rf "$files"' EXIT
make_ball_video "$files/ball.avi" 250

for run in $(seq "$runs"); do
    start_x "$files/x$run" openbox || fail "run $run: no X server"
    export DISPLAY=$X_DISPLAY
    start_book "$bin"
    keys "$main" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "run $run: F3 showed no player"
    xdotool windowactivate --sync "$player"
    open_in_player "$files/ball.avi"
    press_player_button 0
    # Pictures are being drawn, by the media system's own connection to the
    # X server, into the video's window.
    wait_for -t 10 visible_named "$pid" ball.avi >/dev/null || fail "run $run: no video window"
    sleep 0.3
    kill -KILL "$X_PID"
    wait_exit "$pid" 100 || fail "run $run: the program goes on without its X server"
    status=0
    wait "$pid" || status=$?
    pid=""
    stop_x
    [ "$status" -ne 0 ] || fail "run $run: the program ended with status 0"
    [ "$status" -lt 128 ] || fail "run $run: the program died of signal $(( status - 128 )): $(tail -3 "$work/out.log")"
    grep -q "The connection to the X server was lost." "$work/out.log" ||
        echo "  run $run: the toolkit noticed first: $(tail -1 "$work/out.log")"
    echo "  run $run: status $status"
    rm -rf "$work"
done
echo "1 passed, 0 failed"
