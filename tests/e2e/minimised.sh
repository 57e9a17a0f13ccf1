#!/usr/bin/env bash
# Windows the reader minimised come back as the book's commands show them.
# A page window brought back by a palette choice stands behind the contents
# window, which the choice shows after it, and the keyboard stays on the
# palette, so Down there goes on turning pages; brought back by a part
# command it stands behind its palette (docked and shown last) and, for the
# menu's parts 2 to 4, behind the contents window too, and the keyboard stays
# where the command was given. The main window minimised while covered is
# maximised and on the screen again after a section command's covering step,
# as it is when minimised from its normal state.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
rounds=${BOOK_E2E_ROUNDS:-1}

minimise() {
    xdotool windowminimize "$1"
    wait_for iconic "$1" || fail "$(name_of "$1") could not be minimised"
}
# A palette entry clicked: the row's top in the palette, entries at left 6
# (part 1) or 8, 25 high.
choose_row() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    xdotool mousemove --sync $(( x + 30 )) $(( y + $2 + 12 )) click 1
}
# The contents window's part buttons ("    2     부   " at 18, 74, 93 x 31 in
# its 120-dpi layout, within Panel1) at 13/16 of that here.
contents_button() {
    local x y w h
    read -r x y w h < <(client_of "$contents")
    xdotool mousemove --sync $(( x + 60 * 13 / 16 )) $(( y + $1 * 13 / 16 )) click 1
}
page_shot() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    import -window root -crop "${w}x${h}+${x}+${y}" "$2"
}
page_turned() {
    page_shot "$1" "$work/after.png"
    changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 1000 ] 2>/dev/null
}

# After a command that showed the minimised page window $1: it is on the
# screen, each window of $2 stands in front of it, the keyboard is with $3,
# and with "turns", Down turns the page.
back_as_shown() {
    local page=$1 front=$2 keyboard=$3 turns=${4:-} w
    wait_for -t 2 on_screen "$page" || { miss "the page window stayed minimised"; return; }
    for w in $front; do
        wait_for -t 1 above "$w" "$page" ||
            miss "\"$(name_of "$w")\" is under the page window (bottom to top: $(names_of $(book_stacking)))"
    done
    holds 0.5 is_active "$keyboard" ||
        miss "the keyboard went to \"$(name_of "$(active_window)")\", not \"$(name_of "$keyboard")\""
    [ -n "$turns" ] || return 0
    page_shot "$page" "$work/before.png"
    xdotool key Down
    wait_for -t 2 page_turned "$page" || miss "Down on the palette did not turn the page ($changed pixels changed)"
}

# ------------------------------------------------------------ page windows
for round in $(seq "$rounds"); do
    start_book "$bin"
    xdotool mousemove 1010 750
    open_book
    find_open_book "round $round: "
    # Tool windows ask for no minimise; where the window manager agrees, the
    # reader cannot minimise a page window and there is nothing to bring back.
    if ! allowed_actions "$page" | grep -qx MINIMIZE; then
        echo "note: $BOOK_E2E_WM_NAME offers no minimise on page windows: their cases do not apply"
        stop_book
        break
    fi
    keys "$dedication" Escape
    wait_gone "$pid" '......' || fail "the dedication window stayed"
    # A page on view first: "사랑의기술1".
    choose_row "$palette" 39

    check_begin "round $round: part 1 minimised, an entry clicked"
    minimise "$page"
    choose_row "$palette" 87
    back_as_shown "$page" "$contents" "$palette" turns
    check_end

    check_begin "round $round: part 1 minimised, Down on its palette"
    minimise "$page"
    keys "$palette" Down
    back_as_shown "$page" "$contents" "$palette" turns
    check_end

    # The menu's part 1 docks and shows the contents window before it shows
    # the page window: only the palette comes after it.
    check_begin "round $round: part 1 minimised, Ctrl+F1"
    minimise "$page"
    keys "$palette" ctrl+F1
    back_as_shown "$page" "$palette" "$palette" turns
    check_end

    keys "$palette" ctrl+F2
    part2=$(find_window "$pid" '..') || fail "Ctrl+F2 showed no part 2"
    palette2=$(find_window "$pid" '   2 부') || fail "Ctrl+F2 showed no part 2 palette"
    check_begin "round $round: part 2 minimised, Ctrl+F2"
    keys "$palette2" Down
    minimise "$part2"
    keys "$palette2" ctrl+F2
    back_as_shown "$part2" "$contents $palette2" "$palette2" turns
    check_end

    # The contents window's button leaves the contents window itself as it
    # was, and the reader's click gave it the keyboard.
    check_begin "round $round: part 2 minimised, the contents window's part 2"
    minimise "$part2"
    xdotool windowactivate --sync "$contents"
    contents_button 90
    back_as_shown "$part2" "$palette2" "$contents"
    check_end
    stop_book
done

# ------------------------------------------------------------ the main window
fills_screen() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    is_maximised "$1" && [ "$x" -le 0 ] && [ "$y" -le 0 ] && [ $(( x + w )) -ge "$sw" ] && [ $(( y + h )) -ge "$sh" ]
}
not_maximised() { ! is_maximised "$1"; }
covering_undid_minimise() {
    wait_for -t 2 on_screen "$main" ||
        { miss "the main window stayed minimised ($(state_of "$main" | tr '\n' ' '))"; return; }
    wait_for -t 2 fills_screen "$main" || miss "the main window is not maximised: $(frame_of "$main") $(state_of "$main" | tr '\n' ' ')"
}
for round in $(seq "$rounds"); do
    start_book "$bin"
    xdotool mousemove 1010 750
    wait_for buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
    keys "$main" ctrl+F1
    wait_for fills_screen "$main" || fail "Ctrl+F1 did not maximise the main window"
    from=$(find_window "$pid" '      1  부') || fail "Ctrl+F1 showed no palette"
    for p in "ctrl+F2|   2 부" "ctrl+F3|      3  부" "ctrl+F4|      4  부"; do
        IFS='|' read -r key caption <<<"$p"
        check_begin "round $round: main window minimised while covered, $key"
        minimise "$main"
        keys "$from" "$key"
        covering_undid_minimise
        check_end
        from=$(find_window "$pid" "$caption") || fail "$key showed no palette"
    done

    # Close-the-book leaves the cover in its normal state and the about
    # window up, from which the command is given.
    keys "$from" ctrl+x
    about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "Ctrl+X showed no about window"
    wait_for not_maximised "$main" || fail "Ctrl+X left the main window maximised"
    check_begin "round $round: main window minimised from its normal state, ctrl+F2"
    minimise "$main"
    keys "$about" ctrl+F2
    covering_undid_minimise
    check_end
    stop_book
done
check_tally
