#!/usr/bin/env bash
# The book inside a GNOME Shell session on Wayland, an X program through
# XWayland, one check a run. The reader's input goes through the compositor
# (XTEST would reach the book but neither activate a window nor pass the
# shell's own keys), and what the reader sees is the compositor's view:
# its stacking of the window actors, what it paints and where, which window
# it gives the keyboard; the X server adds the windows' names.
#
#   start      the splash is painted (a frame with it, fully opaque) and no
#              more than 100 ms pass with nothing of the book painted before
#              the cover is
#   placement  the open book: part 1's page window centred, the contents
#              window at the left edge and the palette at the right, both
#              level with the page window and as tall; the dedication window
#              centred and above the rest of the book
#   modal      the keyboard on the palette once the dedication window has
#              gone; the error box comes up on top with the keyboard and
#              gives it back to the window it came from (the palette, the
#              page window), round after round
#   closing    close-the-book hides every window but the cover and the about
#              window, which shows on top with the keyboard, the cover no
#              longer maximised; opening the book again brings the open book
#              back as at first
#   cover      the cover, minimised, is painted again and maximised after
#              Ctrl+A, Ctrl+B or Ctrl+D given in a page window
#   choice     with the page window widened over the contents window and
#              the palette: after a palette choice the contents window is
#              above it and the palette keeps the keyboard, and the order
#              holds when the page window was closed first and the choice
#              brings it back;
#              after a part command with the part's page window open, the
#              contents window and the palette are above it
#   quit       Alt+F4 on the cover with the book open ends the program with
#              status 0
#
#   gnome_wayland.sh BOOK CHECK   (BOOK_E2E_ROUNDS rounds where a check
#                                 repeats)
bin=$1
check=${2:?which check}
BOOK_E2E_TEST=gnome_wayland-$check
here=$(cd "$(dirname "$0")" && pwd)
# lib.sh's display is replaced by XWayland's below.
BOOK_TEST_DISPLAY=${BOOK_TEST_DISPLAY:-none}
source "$here/lib.sh"
source "$here/../../scripts/services/gnome_wayland.sh"
command -v gnome-shell >/dev/null || fail "no gnome-shell (scripts/debian-packages.txt)"
rounds=${BOOK_E2E_ROUNDS:-3}
BOOK_E2E_WM_NAME=gnome-wayland

session=$(mktemp -d /tmp/byeolmuri-gnome.XXXXXX)
# A time limit or Ctrl+C on the whole test: this watcher stops the session
# once the test's shell is gone.
( trap '' INT TERM HUP
  while kill -0 $$ 2>/dev/null; do sleep 0.5; done
  stop_gnome_wayland; rm -rf "$session" ) >/dev/null 2>&1 &
cleanup() {
    stop_book
    stop_gnome_wayland
    rm -rf "$session"
}
trap cleanup EXIT
start_gnome_wayland "$session" || { echo "FAIL: GNOME Shell did not come up" >&2; exit 1; }
export DISPLAY=$GW_DISPLAY XAUTHORITY=$GW_XAUTHORITY
# The book sees the session a reader's programs see.
export DBUS_SESSION_BUS_ADDRESS=$GW_BUS WAYLAND_DISPLAY=$session/run/book-gnome \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
unset QT_QPA_PLATFORM

# The compositor's screen on failure: XWayland's root shows nothing.
fail() {
    echo "FAIL: $*" >&2
    [ -n "${BOOK_E2E_SHOTS:-}" ] &&
        gw_call Screenshot string:"$BOOK_E2E_SHOTS/fail-$BOOK_E2E_TEST.png" >/dev/null 2>&1
    exit 1
}
troubles=()
trouble() { echo "FAIL: $*" >&2; troubles+=("$*"); }
verdict() { [ ${#troubles[@]} = 0 ] || fail "${#troubles[@]} of the above"; }

# ------------------------------------------------------------ the compositor's view

hex() { printf '0x%x' "$1"; }
# Its windows bottom to top: "xid pid x y w h minimised focused painted
# layer", the xid in decimal (0 for a Wayland window).
comp_windows() { gw_call Windows; echo; }
comp_row() { comp_windows | awk -v w="$(printf '%d' "$1")" '$1 == w'; }
# "x y w h" of the frame the reader sees.
# Fails for a window it does not have: the numbers go into arithmetic.
comp_frame() { comp_row "$1" | awk '{ print $3, $4, $5, $6; found = 1 } END { exit !found }'; }
painted() { [ "$(comp_row "$1" | awk '{ print $9 }')" = 1 ]; }
minimised() { [ "$(comp_row "$1" | awk '{ print $7 }')" = 1 ]; }
focused() { [ "$(comp_row "$1" | awk '{ print $8 }')" = 1 ]; }
focus_window() { comp_windows | awk '$8 == 1 { print $1 }'; }
# True when window $1 is painted above window $2.
over() {
    comp_windows | awk -v a="$(printf '%d' "$1")" -v b="$(printf '%d' "$2")" '
        $1 == a { ia = NR; pa = $9 } $1 == b { ib = NR }
        END { exit !(ia && ib && pa == 1 && ia > ib) }'
}
# The book's painted windows bottom to top, by name, for messages.
book_order() {
    local w
    for w in $(comp_windows | awk -v p="$pid" '$2 == p && $9 == 1 { print $1 }'); do
        printf '"%s" ' "$(name_of "$w")"
    done
    echo "(keyboard: \"$(name_of "$(focus_window)")\")"
}
# The topmost painted window of the book.
book_top() { comp_windows | awk -v p="$pid" '$2 == p && $9 == 1 { w = $1 } END { print w }'; }

# "r g b" of a pixel of the screen as the compositor paints it, from the
# shot $shot (see shoot).
shot=$session/shot.png
shoot() { gw_call Screenshot string:"$shot" | grep -q true; }
pixel() {
    convert "$shot" -crop 1x1+"$1"+"$2" -depth 8 txt:- 2>/dev/null |
        awk 'NR==2{gsub(/[()]/," ",$2); split($2,c,","); print int(c[1]), int(c[2]), int(c[3])}'
}
# lib.sh's test of the cover's buttons, on a fresh shot of the screen.
buttons_shown() { shoot && buttons_bare "$@"; }

# ------------------------------------------------------------ input through the compositor

click_at() { gw_call Click int32:"$1" int32:"$2" >/dev/null; }
activate() {
    gw_call Activate string:"$(hex "$1")" >/dev/null
    wait_for focused "$1" || fail "\"$(name_of "$1")\" cannot be activated (keyboard: \"$(name_of "$(focus_window)")\")"
}
# Keys (xdotool's names) pressed in a window, as the reader does: it is
# activated first.
keys() {
    local win=$1
    shift
    activate "$win"
    gw_call Keys string:"$*" >/dev/null
}
press() { gw_call Keys string:"$*" >/dev/null; }

# " 펼쳐보기", the upper button on the cover's right, once it shows whole.
open_book() {
    local x y w h
    wait_for buttons_shown "$main" || fail "the curtains over the cover's buttons never dropped"
    read -r x y w h < <(client_of "$main")
    click_at $(( x + 427 )) $(( y + h - 375 + 100 ))
}
# Entry $1 (1 = the top one) of part 1's palette, clicked: its rows are
# 24 px apart from 15 px down, at 96 dpi.
choose() {
    local x y w h
    read -r x y w h < <(client_of "$palette")
    click_at $(( x + 40 )) $(( y + 15 + 24 * ($1 - 1) + 12 ))
}
open_the_book() {
    start_book "$bin"
    # Away from every window of the book.
    gw_call MoveTo int32:1010 int32:760 >/dev/null
    open_book
    find_open_book
}
dismiss_dedication() {
    keys "$dedication" Escape
    wait_gone "$pid" "$DEDICATION" || fail "the dedication window stayed"
}
PART1=.
DEDICATION=......
LETTERS=.....

# ------------------------------------------------------------ the checks

check_start() {
    local r
    for r in $(seq "$rounds"); do
        gw_call WatchFrames >/dev/null
        start_book "$bin"
        # start_book waited for the splash to go; the cover is painted soon
        # after it is mapped.
        wait_for painted "$main" || fail "round $r: the cover is never painted"
        gw_call Frames >"$session/frames"
        # Frames: "ms pid:xid:opacity ...", each window painted in it.
        read -r splash full cover gap < <(awk -v pid="$pid" -v main="$(printf '%d' "$main")" '
            cover != "" { next }
            {
                mine = 0; other = 0; opaque = 0; hascover = 0
                for (i = 2; i <= NF; i++) {
                    split($i, f, ":")
                    if (f[1] != pid) continue
                    mine = 1
                    if (f[2] == main) { hascover = 1; continue }
                    other = 1
                    if (f[3] == 255) opaque = 1
                }
                if (other && splash == "") splash = $1
                if (opaque && full == "") full = $1
                if (mine) { if (empty != "" && $1 - empty > gap) gap = $1 - empty; empty = "" }
                else if (splash != "" && empty == "") empty = $1
                if (hascover) cover = $1
            }
            END { print (splash == "" ? "-" : splash), (full == "" ? "-" : full), (cover == "" ? "-" : cover), gap + 0 }' \
            "$session/frames")
        echo "round $r: the splash first painted at $splash ms, opaque at $full, the cover at $cover, longest gap $gap ms"
        if [ "$splash" = - ]; then
            trouble "round $r: no frame showed the splash before the cover"
        elif [ "$full" = - ]; then
            trouble "round $r: the splash was never painted fully opaque"
        fi
        [ "$cover" != - ] || trouble "round $r: no frame showed the cover"
        [ "$gap" -le 100 ] || trouble "round $r: $gap ms with nothing of the book painted before the cover"
        [ ${#troubles[@]} = 0 ] || { head -n 40 "$session/frames"; echo; } >&2
        stop_book
    done
    verdict
}

check_placement() {
    local r why
    placed() {
        local px py pw ph lx ly lw lh tx ty tw th dx dy dw dh mx my mw mh
        read -r px py pw ph < <(comp_frame "$page") &&
            read -r lx ly lw lh < <(comp_frame "$palette") &&
            read -r tx ty tw th < <(comp_frame "$contents") &&
            read -r dx dy dw dh < <(comp_frame "$dedication") &&
            read -r mx my mw mh < <(comp_frame "$main") || { why="a window of the open book is missing: $(book_order)"; return 1; }
        why="part 1 $px,$py ${pw}x$ph, palette $lx,$ly ${lw}x$lh, contents $tx,$ty ${tw}x$th, dedication $dx,$dy ${dw}x$dh, main $mx,$my ${mw}x$mh on ${sw}x$sh"
        near "$px" $(( (sw - pw) / 2 )) 1 && near "$py" $(( (sh - ph) / 2 )) 1 &&
            near "$dx" $(( (sw - dw) / 2 )) 1 && near "$dy" $(( (sh - dh) / 2 )) 1 &&
            [ "$ly $lh" = "$py $ph" ] && [ "$ty $th" = "$py $ph" ] &&
            [ "$lx" = $(( mx + mw - lw - 5 )) ] && [ "$tx" = "$mx" ]
    }
    dedication_on_top() { [ "$(book_top)" = "$(printf '%d' "$dedication")" ]; }
    for r in $(seq "$rounds"); do
        open_the_book
        wait_for placed || trouble "round $r: the open book: $why"
        { wait_for dedication_on_top && holds 1 dedication_on_top; } ||
            trouble "round $r: the dedication window is not on top: $(book_order)"
        stop_book
    done
    verdict
}

check_modal() {
    local r win before box
    # No print server: printing fails with the platform's message in the error box.
    export CUPS_SERVER=/nonexistent/cups.sock
    open_the_book
    dismiss_dedication
    # The dedication window gone, the keyboard goes to the window shown
    # before it: the palette.
    wait_for focused "$palette" ||
        trouble "after Escape on the dedication window the keyboard is with \"$(name_of "$(focus_window)")\""
    for r in $(seq $(( rounds * 4 ))); do
        win=$palette
        [ $(( r % 2 )) = 0 ] && win=$page
        before=$(windows_of "$pid")
        keys "$win" ctrl+p
        box=$(new_window -t 5 "$pid" "$before") || fail "round $r: Ctrl+P in \"$(name_of "$win")\" showed no error box"
        box_up() { [ "$(book_top)" = "$(printf '%d' "$box")" ] && focused "$box"; }
        wait_for box_up || trouble "round $r: the error box is not on top with the keyboard: $(book_order)"
        press Return
        wait_gone_id "$box" || fail "round $r: the error box stayed"
        wait_for focused "$win" ||
            trouble "round $r: after the error box the keyboard is with \"$(name_of "$(focus_window)")\", not \"$(name_of "$win")\""
    done
    verdict
}

check_closing() {
    local r about w
    not_maximised() { ! is_maximised "$main"; }
    hidden() { ! painted "$1" && ! visible_named "$pid" "$(name_of "$1")" >/dev/null; }
    open_the_book
    dismiss_dedication
    for r in $(seq "$rounds"); do
        keys "$palette" ctrl+x
        about=$(find_window "$pid" "$ABOUT_CAPTION") || fail "round $r: Ctrl+X showed no about window"
        for w in "$page" "$palette" "$contents"; do
            wait_for hidden "$w" || trouble "round $r: after Ctrl+X \"$(name_of "$w")\" is still shown"
        done
        about_up() { [ "$(book_top)" = "$(printf '%d' "$about")" ] && focused "$about"; }
        wait_for about_up || trouble "round $r: after Ctrl+X the about window is not on top with the keyboard: $(book_order)"
        wait_for painted "$main" || trouble "round $r: after Ctrl+X the cover is not painted"
        wait_for not_maximised || trouble "round $r: Ctrl+X left the cover maximised"
        # Opening the book again, the about window closed first (it lies over
        # the cover's buttons): part 1, its palette, the contents and the
        # dedication windows back, the dedication on top.
        gw_call Close string:"$(hex "$about")" >/dev/null
        wait_gone_id "$about" || fail "round $r: the about window stayed"
        activate "$main"
        open_book
        find_open_book "round $r, reopened: "
        for w in "$page" "$palette" "$contents" "$dedication"; do
            wait_for painted "$w" || trouble "round $r: reopened, \"$(name_of "$w")\" is not painted"
        done
        dedication_on_top() { [ "$(book_top)" = "$(printf '%d' "$dedication")" ]; }
        wait_for dedication_on_top || trouble "round $r: reopened, the dedication window is not on top: $(book_order)"
        dismiss_dedication
    done
    verdict
}

check_cover() {
    local r key from letters
    back() { painted "$main" && ! minimised "$main" && is_maximised "$main"; }
    open_the_book
    dismiss_dedication
    from=$page
    for r in $(seq "$rounds"); do
        for key in ctrl+a ctrl+b ctrl+d; do
            gw_call Minimize string:"$(hex "$main")" >/dev/null
            wait_for minimised "$main" || fail "round $r: the cover could not be minimised"
            wait_for not painted "$main" || fail "round $r: the cover minimised but painted"
            keys "$from" "$key"
            letters=$(find_window "$pid" "$LETTERS") || fail "round $r: $key showed no page window"
            { wait_for -t 3 back && holds 0.5 back; } ||
                trouble "round $r: after $key in \"$(name_of "$from")\" the cover is $(minimised "$main" && echo minimised || echo shown), state $(state_of "$main" | tr '\n' ' ')"
            from=$letters
        done
    done
    verdict
}
not() { ! "$@"; }

check_choice() {
    local r n=2 x y w h part2 palette2
    # Part 1 widened over both of its neighbours, so that an order gone
    # wrong hides one of them.
    widen() {
        wide() { read -r x y w h < <(comp_frame "$1") && [ "$x" -le 150 ] && [ $(( x + w )) -ge 874 ]; }
        wide "$1" && return 0
        gw_call Move string:"$(hex "$1")" int32:100 int32:120 int32:824 int32:500 >/dev/null
        wait_for wide "$1" || fail "\"$(name_of "$1")\" could not be widened: $(comp_frame "$1")"
    }
    # A choice shows the page window, then brings the contents window in
    # front of it; the palette it was made on keeps the keyboard, so that
    # Up and Down go on turning pages.
    chosen() { painted "$page" && over "$contents" "$page" && focused "$palette"; }
    next_entry() { n=$(( n % 7 + 2 )); choose "$n"; }
    open_the_book
    dismiss_dedication
    for r in $(seq $(( rounds * 3 ))); do
        widen "$page"
        next_entry
        { wait_for chosen && holds 0.5 chosen; } || trouble "round $r: after a palette choice: $(book_order)"
        # Closed with its close box, then brought back by a choice.
        gw_call Close string:"$(hex "$page")" >/dev/null
        wait_gone "$pid" "$PART1" || fail "round $r: part 1 could not be closed"
        next_entry
        page=$(find_window "$pid" "$PART1") || fail "round $r: a choice did not bring part 1 back"
        # A window that appears takes the keyboard, as every one of the
        # book's does: only the order is judged here.
        shown_back() { painted "$page" && over "$contents" "$page"; }
        { wait_for shown_back && holds 0.5 shown_back; } ||
            trouble "round $r: after a palette choice with part 1 closed first: $(book_order)"
    done
    # A part command with its page window open: the contents window docked
    # and shown, the page window, and the palette last, with the keyboard
    # where the command was given.
    keys "$palette" ctrl+F2
    part2=$(find_window "$pid" "..") || fail "Ctrl+F2 showed no part 2"
    palette2=$(find_window "$pid" "   2 부") || fail "Ctrl+F2 showed no part 2 palette"
    commanded() {
        painted "$part2" && over "$contents" "$part2" && over "$palette2" "$part2" && focused "$palette2"
    }
    for r in $(seq $(( rounds * 3 ))); do
        widen "$part2"
        keys "$palette2" ctrl+F2
        { wait_for commanded && holds 0.5 commanded; } || trouble "round $r: after Ctrl+F2 with part 2 open: $(book_order)"
    done
    verdict
}

check_quit() {
    local status=0
    open_the_book
    keys "$main" alt+F4
    wait_exit "$pid" 100 || fail "the program goes on after Alt+F4 on the cover with the book open"
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

case $check in
    start | placement | modal | closing | cover | choice | quit) "check_$check" ;;
    *) fail "no check \"$check\"" ;;
esac
echo "1 passed, 0 failed"
