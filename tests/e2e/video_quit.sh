#!/usr/bin/env bash
# Quitting while a video opens or plays ends the program with status 0,
# every time: nothing of the video's output is torn down under the exit.
# Repeated, since a race shows only at some timings.
bin=$1
rounds=${2:-4}
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
videos=$(mktemp -d)
trap 'stop_book; rm -rf "$videos"' EXIT
make_ball_video "$videos/ball.avi" 100

# Starts the book and its player; the player has the keyboard.
book_with_player() {
    start_book "$bin"
    keys "$main" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    wait_for is_active "$player" || xdotool windowactivate --sync "$player"
}
quit_ends_well() {
    local status=0
    wmctrl -i -c "$main"
    wait_exit "$pid" 100 || fail "$1: the program goes on after its main window closed"
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "$1: the program ended with status $status$( ((status > 128)) && echo " (signal $((status - 128)))")"
    stop_book
}

for round in $(seq "$rounds"); do
    # While it opens: the quit right behind the open dialog's Enter.
    book_with_player
    before=$(windows_of "$pid")
    xdotool key Return
    dialog=$(new_window "$pid" "$before") || fail "Enter in the player opened no dialog"
    wait_for is_active "$dialog" || fail "the open dialog does not have the keyboard"
    xdotool type --delay 5 "$videos/ball.avi"
    xdotool key Return
    quit_ends_well "round $round, quit while the video opens"

    # While it plays.
    book_with_player
    open_in_player "$videos/ball.avi"
    find_window "$pid" "ball.avi" >/dev/null || fail "round $round: no video window"
    press_player_button 0
    quit_ends_well "round $round, quit while the video plays"
done
echo "$(( rounds * 2 )) quits with a video, each with status 0"
