#!/usr/bin/env bash
# Tool windows have a small caption with a close box only: the book asks the
# window manager for no minimise and no maximise on any of them (resizing
# only on the page windows). A window manager may offer them anyway: then a
# page window the reader maximised is brought back to its normal frame by
# the next part command, centred, with its palette and the contents window
# docked to that frame, not to the screen.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
rounds=${BOOK_E2E_ROUNDS:-2}

# Motif hints: flags, functions, decorations. Functions: 1 all, 2 resize,
# 8 minimise, 16 maximise; decorations: 1 all, 32 minimise, 64 maximise.
hints_close_box_only() {  # window, 1 when resizable
    local flags functions decorations
    read -r flags functions decorations < <(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null |
        sed -n 's/.*= *//p' | tr -d , | awk '{print $1, $2, $3}')
    [ -n "$flags" ] || { echo "no _MOTIF_WM_HINTS"; return 1; }
    (( (flags & 3) == 3 )) || { echo "hints flags $flags: functions or decorations not given"; return 1; }
    (( (functions & (1 | 8 | 16)) == 0 )) || { echo "functions $functions offer minimise or maximise"; return 1; }
    (( (decorations & (1 | 32 | 64)) == 0 )) || { echo "decorations $decorations show minimise or maximise"; return 1; }
    (( ((functions & 2) != 0) == $2 )) || { echo "functions $functions: resizable is not $2"; return 1; }
}

start_book "$bin"
xdotool mousemove 1010 750
open_book
find_open_book
keys "$dedication" F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
keys "$player" F2
about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "F2 showed no about window"
keys "$about" F1
help=$(find_window "$pid" '.......') || fail "F1 showed no help window"
windows=("$page|1|part 1's page window" "$palette|0|part 1's palette" "$contents|0|the contents window"
    "$dedication|0|the dedication window" "$player|0|the player" "$about|0|the about window"
    "$help|0|the help window")
check_begin "the tool windows ask for a close box only"
for w in "${windows[@]}"; do
    IFS='|' read -r id resizable what <<<"$w"
    why=$(hints_close_box_only "$id" "$resizable") || miss "$what: $why"
done
check_end
# What the window manager makes of the hints: told, not judged (openbox
# keeps both buttons on utility windows whatever the hints say).
for w in "${windows[@]}"; do
    IFS='|' read -r id resizable what <<<"$w"
    offered=$(allowed_actions "$id" | grep -E '^(MINIMIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT)$' | paste -sd ' ' || true)
    [ -z "$offered" ] || echo "note: $BOOK_E2E_WM_NAME offers $offered on $what"
done
wmctrl -i -c "$player"
wait_gone_id "$player" || fail "the player stayed"
for w in "$help" "$about" "$dedication"; do
    wmctrl -i -c "$w" 2>/dev/null || true
    wait_gone_id "$w" || fail "$(name_of "$w") stayed"
done
# The keyboard comes back to the palette, which holds it a moment against
# the window manager's choice: the reader turns to a page window after that.
wait_for is_active "$palette" && holds 0.5 is_active "$palette" ||
    fail "the keyboard is with \"$(name_of "$(active_window)")\", not part 1's palette, once the small windows closed"

not_maximised() { ! has_state "$1" MAXIMIZED_VERT && ! has_state "$1" MAXIMIZED_HORZ; }
# The page window at its normal size ($2 x $3), centred, its palette ($4)
# and the contents window docked to it.
back_and_docked() {
    local px py pw ph lx ly lw lh tx ty tw th
    not_maximised "$1" || return 1
    read -r px py pw ph < <(frame_of "$1")
    read -r lx ly lw lh < <(frame_of "$4")
    read -r tx ty tw th < <(frame_of "$contents")
    [ "$pw $ph" = "$2 $3" ] && near "$px" $(( (sw - pw) / 2 )) 1 && near "$py" $(( (sh - ph) / 2 )) 1 &&
        [ "$ly $lh" = "$py $ph" ] && [ $(( lx + lw )) = $(( sw - 5 )) ] &&
        [ "$tx $ty $th" = "0 $py $ph" ]
}
maximise_and_command() {  # key, page caption, palette caption
    local key=$1 page palette normal w h
    page=$(find_window "$pid" "$2") || fail "no page window \"$2\""
    palette=$(find_window "$pid" "$3") || fail "no palette \"$3\""
    # The section's palette takes the keyboard as it comes up; the reader
    # turns to the page window after that.
    wait_for is_active "$palette" && holds 0.5 is_active "$palette" ||
        fail "\"$3\" does not have the keyboard"
    # From its normal frame, whatever an earlier round left.
    wmctrl -i -r "$page" -b remove,maximized_vert,maximized_horz
    wait_for not_maximised "$page" || fail "\"$2\" cannot be restored"
    read -r _ _ w h < <(frame_of "$page")
    check_begin "round $round: \"$2\" maximised by the reader, then $key"
    if allowed_actions "$page" | grep -qx MAXIMIZE_VERT; then
        wmctrl -i -r "$page" -b add,maximized_vert,maximized_horz
        wait_for is_maximised "$page" || fail "the window manager offers maximise on \"$2\" but did not maximise it"
    else
        # Asked for all the same, as a program of the reader's might: refused
        # or undone, the command's frames are the same.
        wmctrl -i -r "$page" -b add,maximized_vert,maximized_horz
    fi
    # The page covers the book's other windows: the command is given in it.
    keys "$page" "$key"
    wait_for -t 2 back_and_docked "$page" "$w" "$h" "$palette" ||
        miss "page $(frame_of "$page") $(state_of "$page" | grep MAX | tr '\n' ' ')(normal ${w}x$h), palette $(frame_of "$palette"), contents $(frame_of "$contents") on ${sw}x$sh"
    check_end
}
for round in $(seq "$rounds"); do
    maximise_and_command ctrl+F1 '.' '      1  부'
    keys "$(find_window "$pid" '      1  부')" ctrl+F2
    maximise_and_command ctrl+F2 '..' '   2 부'
    keys "$(find_window "$pid" '   2 부')" ctrl+F1
done
check_tally
