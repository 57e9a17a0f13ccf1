#!/usr/bin/env bash
# Closing the main window ends the program at once and with status 0,
# whatever other windows of the book show: by the window manager's close
# request with the book open, and by " 꽂아 두기" with the about and help
# windows up.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
ended_well() {
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "$1: the program ended with status $status"
}

# The open book: part 1, its palette, the contents and dedication windows.
start_book "$bin"
open_book
find_window "$pid" '      1  부' >/dev/null || fail "the book did not open"
find_window "$pid" '......' >/dev/null || fail "no dedication window"
# What the close box and the system menu's close send.
wmctrl -i -c "$main"
wait_exit "$pid" || fail "the program goes on after closing the main window with the book open"
ended_well "closed with the book open"
stop_book

# The about and help windows up, then the quit button, once the curtains
# that cover the buttons' middle at start-up have dropped.
start_book "$bin"
wait_for buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
keys "$main" F1
help=$(find_window "$pid" '.......') || fail "no help window"
keys "$main" F2
about=$(find_window "$pid" "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@") || fail "no about window"
# Both stay on top: moved off " 꽂아 두기" (346..509, 181..324 of the client,
# under the menu bar) so that the click reaches it.
wmctrl -i -r "$help" -e 0,0,0,-1,-1
wmctrl -i -r "$about" -e 0,0,420,-1,-1
read -r mx my mw mh < <(client_of "$main")
menu=$(( mh - 375 ))
xdotool mousemove --sync $(( mx + 427 )) $(( my + menu + 250 )) click 1
wait_exit "$pid" || fail "the program goes on after ' 꽂아 두기' with the about and help windows up"
ended_well "' 꽂아 두기'"
echo "1 passed, 0 failed"
