#!/usr/bin/env bash
# Modal windows come up above every window of the open book (several stay on
# top), take the keyboard, and give it back to the window that was active;
# the window shown last is on top after a choice; the contents drop-down
# opens under its bar item after the covering step has moved the bar.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
# No print server: printing fails with the platform's message in the error box.
export CUPS_SERVER=/nonexistent/cups.sock

start_book "$bin"
open_book
find_open_book
keys "$dedication" Escape
wait_gone "$pid" '......' || fail "dedication still up"
book=("$main" "$page" "$palette" "$contents")

# The error box of a print with no print server; the keyboard comes back.
keys "$palette" ctrl+p
wait_modal "the error box of Ctrl+P" "${book[@]}"
xdotool key Return
wait_for is_active "$palette" || fail "after the error box the active window is $(active_window), not the palette"

# The printer setup dialog.
keys "$palette" ctrl+s
wait_modal "the setup dialog" "${book[@]}"
xdotool key Escape
wait_for is_active "$palette" || fail "after the setup dialog the active window is $(active_window)"

# The window shown last is on top: the contents window lies over part 1's
# page window, which is closed and brought back by a choice on the palette;
# the contents window comes forward after it.
read -r px py pw ph < <(frame_of "$page")
wmctrl -i -r "$contents" -e "0,$(( px + 40 )),$py,-1,-1"
wmctrl -i -c "$page"
wait_gone "$pid" '.' || fail "part 1 not closed"
read -r qx qy qw qh < <(client_of "$palette")
xdotool mousemove --sync $(( qx + 30 )) $(( qy + 87 + 12 )) click 1
page=$(find_window "$pid" '.') || fail "part 1 not shown again"
wait_for above "$contents" "$page" || fail "after a choice the contents window is under part 1: $(stacking | tr '\n' ' ')"
# A menu part command: the contents window over the new page window.
keys "$palette" ctrl+F2
part2=$(find_window "$pid" '..') || fail "part 2 never shown"
wait_for above "$contents" "$part2" || fail "after Ctrl+F2 the contents window is under part 2"

# The player's open dialog and the error box of a file that is not a sound.
echo "not a sound" >"$work/notes.wav"
keys "$part2" F3
player=$(find_window "$pid" '    연   주   하   기') || fail "no player"
wait_for is_active "$player" || xdotool windowactivate --sync "$player"
book+=("$part2" "$player")
# Enter presses the default button, "새로열기".
xdotool key Return
wait_modal "the open dialog" "${book[@]}"
dialog=$modal
xdotool type --delay 20 "$work/notes.wav"
xdotool key Return
wait_modal "the player's error box" "${book[@]}" "$dialog"
xdotool key Return
wait_for is_active "$player" || fail "after the error box the active window is $(active_window), not the player"
kill -0 "$pid" || fail "the book ended"
stop_book

# The contents drop-down, opened on the cover: the covering step maximises
# the window, and the drop-down opens under "차례" where the bar now is.
start_book "$bin"
# As the reader sees the cover: the curtains have dropped.
wait_for buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
read -r cx cy cw ch < <(client_of "$main")
xdotool mousemove --sync $(( cx + 50 )) $(( cy + 8 )) click 1
popup_under_bar() {
    local w x y ww hh mx my mw mh
    is_maximised "$main" || return 1
    read -r mx my mw mh < <(client_of "$main")
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$w" = "$main" ] && continue
        read -r x y ww hh < <(client_of "$w")
        # Under the bar's first item, at the bar's bottom edge.
        [ "$x" -ge "$mx" ] && [ "$x" -le $(( mx + 60 )) ] &&
            [ "$y" -ge $(( my + 15 )) ] && [ "$y" -le $(( my + 40 )) ] && return 0
    done
    return 1
}
wait_for popup_under_bar || {
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do echo "$w $(client_of "$w")"; done >&2
    fail "the drop-down is not under its bar item (main $(client_of "$main"))"
}
echo "1 passed, 0 failed"
