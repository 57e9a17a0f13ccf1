#!/usr/bin/env bash
# What the reader sees of the book inside a whole desktop (BOOK_E2E_WM:
# gnome-x11, plasma, xfce, cinnamon or mate), one check a run, beside the
# window manager checks of wm_checks.sh that run there too. Windows are made
# to overlap (a page window widened over the docked ones) where stacking is
# judged, so that a window left underneath shows.
#
#   splash      the splash reaches the screen's pixels (a compositor draws
#               what is mapped only in its next frame)
#   dedication  the open book: the dedication window above part 1, the
#               palette and the contents window, and on the screen's pixels
#               where it lies
#   closebook   close-the-book hides the book's windows but the about
#               window, which shows and stays; F2 shows it again once closed;
#               the open-book command then brings part 1 back re-centred,
#               its palette and the contents window docked, the dedication
#               window on top
#   restack     with the page window widened over the contents window:
#               each palette choice brings the contents window in front of it;
#               the scribbles command (Ctrl+B) brings the letters palette in
#               front of the letters page window, and each choice on it the
#               contents window; the afterword command (Ctrl+D) with the
#               letters page open brings both in front of it
#   cover       the main window minimised with the book open: Ctrl+A, Ctrl+B
#               and Ctrl+D from a page window each bring it back, maximised
#   focus       after Escape closes the dedication window the keyboard is
#               with part 1's palette
#   video       while an AVI plays the keyboard stays with the player, and
#               Enter presses its default button ("새로열기")
#   keys        where the desktop holds Ctrl+F1-F4 (Plasma's kwin, Xfce's
#               workspaces) the book says so once on standard error; where
#               it holds none the book says nothing and Ctrl+F2 opens part 2
#
#   desktop_checks.sh BOOK CHECK
bin=$1
check=${2:?which check}
BOOK_E2E_TEST=desktop_checks-$check
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
read -r sw0 sh0 < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')

PALETTE1="      1  부"
CONTENTS="   차      례"
LETTERS_PAGE="....."
LETTERS_PALETTE="   편지/낙서"

troubles=()
trouble() { echo "FAIL: $*" >&2; troubles+=("$*"); }
verdict() { [ ${#troubles[@]} = 0 ] || fail "${#troubles[@]} of the above"; }

open_the_book() {
    start_book "$bin"
    open_book
    find_open_book
}
dismiss_dedication() {
    keys "$dedication" Escape
    wait_gone "$pid" "$DEDICATION" || fail "the dedication window stayed"
}
DEDICATION=......
not() { ! "$@"; }
order() { echo "bottom to top: $(names_of $(book_stacking))"; }

# Entry $2 (1 = the top one) of palette $1, clicked: rows 24 px apart from
# 15 px down at 96 dpi. It must be the palette that is there to click.
choose_on() {
    local x y w h px py
    read -r x y w h < <(client_of "$1")
    px=$(( x + 40 )) py=$(( y + 15 + 24 * ($2 - 1) + 12 ))
    wait_for -t 2 test "$(client_at "$px" "$py")" = "$(printf '%d' "$1")" ||
        fail "entry $2 of \"$(name_of "$1")\" lies under \"$(name_of "$(client_at "$px" "$py")")\" ($(order))"
    xdotool mousemove --sync "$px" "$py" click 1
}

# The client window whose frame is uppermost at a point of the screen.
client_at() {
    local w x y ww hh
    for w in $(stacking | tac); do
        viewable "$w" || continue
        read -r x y ww hh < <(frame_of "$w")
        [ "$1" -ge "$x" ] && [ "$1" -lt $(( x + ww )) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $(( y + hh )) ] &&
            { echo "$w"; return 0; }
    done
    return 1
}

# The page window $1 widened leftwards over the contents window, its right
# edge where it was (so that it stays clear of the palette): as the reader
# drags its left border.
widen_over_contents() {
    local x y w h tx ty tw th cx cy cw ch
    read -r x y w h < <(frame_of "$1")
    read -r tx ty tw th < <(frame_of "$contents")
    read -r cx cy cw ch < <(client_of "$1")
    xdotool windowmove "$1" "$(( tx + 20 ))" "$y" windowsize "$1" "$(( cx + cw - tx - 20 ))" "$ch"
    overlaps() {
        local nx ny nw nh
        read -r nx ny nw nh < <(frame_of "$1")
        [ "$nx" -lt $(( tx + tw )) ] && [ "$ny" -lt $(( ty + th )) ] && [ $(( ny + nh )) -gt "$ty" ]
    }
    wait_for overlaps "$1" || fail "\"$(name_of "$1")\" could not be widened over the contents window: $(frame_of "$1")"
}

# The window's client area on the screen is what the window itself holds:
# nothing covers it.
shows_whole() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    [ "$(import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 rgb:- 2>/dev/null | md5sum)" = \
        "$(import -window "$1" -depth 8 rgb:- 2>/dev/null | md5sum)" ]
}

check_dedication() {
    local w
    open_the_book
    on_top() {
        on_screen "$dedication" || return 1
        for w in "$page" "$palette" "$contents"; do above "$dedication" "$w" || return 1; done
    }
    wait_for on_top || trouble "the dedication window is not on top: $(order)"
    wait_for shows_whole "$dedication" || trouble "the dedication window is covered on the screen"
    verdict
}

check_closebook() {
    local about w px py pw ph
    open_the_book
    dismiss_dedication
    keys "$page" ctrl+x
    about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "close-the-book showed no about window"
    book_closed() {
        on_screen "$about" || return 1
        for w in "$page" "$palette" "$contents"; do not on_screen "$w" || return 1; done
        not is_maximised "$main"
    }
    wait_for book_closed || trouble "after close-the-book: about window $(on_screen "$about" && echo shown || echo hidden), $(order), main window $(has_state "$main" MAXIMIZED_VERT && echo maximised || echo restored)"
    holds 1 on_screen "$about" || trouble "the about window went after close-the-book"
    # F2 once it is closed: it comes back.
    wmctrl -i -c "$about"
    wait_for not on_screen "$about" || fail "the about window does not close"
    keys "$main" F2
    wait_for on_screen "$about" && holds 0.5 on_screen "$about" ||
        trouble "F2 after close-the-book does not show the about window"
    # Opened again, the about window closed first (it lies over the cover's
    # buttons): as the first time.
    wmctrl -i -c "$about"
    wait_for not on_screen "$about" || fail "the about window does not close"
    # The pointer still lies where it pressed the button the first time,
    # and a move there would wait for a motion that never comes.
    read -r px py pw ph < <(client_of "$main")
    xdotool mousemove --sync $(( px + pw / 2 )) $(( py + ph - 20 ))
    open_book
    find_open_book "reopened: "
    placed() {
        local lx ly lw lh tx ty tw th mx my mw mh
        read -r px py pw ph < <(frame_of "$page")
        read -r lx ly lw lh < <(frame_of "$palette")
        read -r tx ty tw th < <(frame_of "$contents")
        read -r mx my mw mh < <(frame_of "$main")
        near "$px" $(( (sw - pw) / 2 )) 1 && near "$py" $(( (sh - ph) / 2 )) 1 &&
            [ "$ly $lh $ty $th" = "$py $ph $py $ph" ] &&
            [ "$lx" = $(( mw - lw - 5 )) ] && [ "$tx" = "$mx" ]
    }
    wait_for placed || trouble "reopened: part 1 at $(frame_of "$page"), palette $(frame_of "$palette"), contents $(frame_of "$contents"), main $(frame_of "$main")"
    reopened_on_top() {
        on_screen "$dedication" &&
            above "$dedication" "$page" && above "$dedication" "$palette" && above "$dedication" "$contents"
    }
    wait_for reopened_on_top || trouble "reopened: the dedication window is not on top: $(order)"
    verdict
}

check_restack() {
    local letters lpalette n
    open_the_book
    dismiss_dedication
    widen_over_contents "$page"
    # Each choice is a chance for a window manager that reports its
    # stacking late to be asked with an order it has not yet shown.
    for n in 3 5 7 2 4; do
        choose_on "$palette" "$n"
        wait_for above "$contents" "$page" ||
            trouble "after choice $n on part 1's palette the contents window is under part 1: $(order)"
    done

    keys "$palette" ctrl+b
    letters=$(find_window "$pid" "$LETTERS_PAGE") || fail "Ctrl+B showed no letters page window"
    lpalette=$(find_window "$pid" "$LETTERS_PALETTE") || fail "Ctrl+B showed no letters palette"
    wait_for above "$lpalette" "$letters" || trouble "after Ctrl+B the letters palette is under the page window: $(order)"
    widen_over_contents "$letters"
    for n in 4 6 2 5; do
        choose_on "$lpalette" "$n"
        wait_for above "$contents" "$letters" ||
            trouble "after choice $n on the letters palette the contents window is under the page window: $(order)"
    done

    # The afterword with the letters page open: the page to the front,
    # then the palette and the contents window docked and shown after it.
    keys "$lpalette" ctrl+d
    both_above() { above "$lpalette" "$letters" && above "$contents" "$letters"; }
    wait_for both_above || trouble "after Ctrl+D the palette or the contents window is under the page window: $(order)"
    verdict
}

check_cover() {
    local round key from letters
    open_the_book
    dismiss_dedication
    from=$page
    for round in 1 2 3; do
        for key in ctrl+a ctrl+b ctrl+d; do
            xdotool windowminimize "$main"
            wait_for iconic "$main" || fail "the main window could not be minimised"
            keys "$from" "$key"
            back() { on_screen "$main" && is_maximised "$main"; }
            wait_for back || trouble "round $round, $key: the main window stays $(iconic "$main" && echo minimised || echo restored) (state $(state_of "$main" | tr '\n' ' '), WM_STATE $(xprop -id "$main" WM_STATE | sed -n 's/.*window state: //p'))"
            letters=$(find_window "$pid" "$LETTERS_PAGE") || fail "round $round: $key showed no letters page window"
            from=$letters
        done
    done
    verdict
}

check_focus() {
    open_the_book
    keys "$dedication" Escape
    wait_gone "$pid" "$DEDICATION" || fail "the dedication window stayed"
    wait_for is_active "$palette" && holds 1 is_active "$palette" ||
        fail "after Escape on the dedication window the keyboard is with \"$(name_of "$(active_window)")\", not the palette"
}

check_keys() {
    local said
    taken() { grep -F "taken by the window manager" "$work/out.log" || true; }
    open_the_book
    dismiss_dedication
    said=$(taken)
    case $BOOK_E2E_WM_NAME in
        plasma | xfce)
            [ "$(wc -l <<<"$said")" = 1 ] && grep -q "Ctrl+F1, Ctrl+F2, Ctrl+F3 and Ctrl+F4" <<<"$said" ||
                trouble "$BOOK_E2E_WM_NAME holds Ctrl+F1-F4; the book said: $(cat "$work/out.log")"
            ;;
        *)
            [ -z "$said" ] || trouble "keys said taken under $BOOK_E2E_WM_NAME, which holds none: $said"
            # Part 2's command from part 1's palette: its page window shows.
            keys "$palette" ctrl+F2
            find_window "$pid" ".." >/dev/null || trouble "Ctrl+F2 did not open part 2"
            ;;
    esac
    verdict
}

check_video() {
    local before dialog video
    start_book "$bin"
    # The media system's plug-in cache of the run's own.
    export GST_REGISTRY_1_0=$work/registry.bin
    make_ball_video "$work/ball.avi" 200
    keys "$main" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    xdotool windowactivate --sync "$player"
    wait_for is_active "$player" || fail "the player cannot be activated"
    open_in_player "$work/ball.avi"
    press_player_button 0
    video=$(find_window "$pid" "ball.avi") || fail "the video's window never came"
    wait_for -t 2 is_active "$player" && holds 1 is_active "$player" ||
        fail "while the video plays the keyboard is with \"$(name_of "$(active_window)")\", not the player"
    before=$(windows_of "$pid")
    xdotool key Return
    dialog=$(new_window "$pid" "$before") || fail "Enter in the player while the video plays opened no dialog"
    xdotool key Escape
    wait_gone_id "$dialog" || fail "the open dialog stayed"
}

check_splash() {
    local xscreen=${BOOK_XSCREEN:-$(dirname "$bin")/tests/book_xscreen} log
    [ -x "$xscreen" ] || fail "no screen reader at $xscreen (BOOK_XSCREEN)"
    log=$(mktemp)
    # The splash, 325 x 173 at 96 dpi, centred: the purple band across the
    # top of its title panel (clPurple), wider than anything else there.
    "$xscreen" colour $(( (sw0 - 325) / 2 )),$(( (sh0 - 173) / 2 )),325,173 800080 150 --timeout-ms 30000 >"$log" &
    local watcher=$!
    wait_for grep -qx ready "$log" || fail "the screen watcher did not start"
    start_book "$bin"
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    grep -q "^seen" "$log" || fail "the splash never reached the screen before the cover ($(tr "\n" " " <"$log"))"
    echo "the splash on the screen at $(sed -n 's/^seen //p' "$log") ms"
    rm -f "$log"
}

case $check in
    splash | dedication | closebook | restack | cover | focus | keys | video) "check_$check" ;;
    *) fail "no check \"$check\"" ;;
esac
echo "1 passed, 0 failed"
