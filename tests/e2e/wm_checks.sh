#!/usr/bin/env bash
# What the reader sees of the book's windows, one check a run, under the
# window manager of BOOK_E2E_WM: the set that runs on every window manager
# the book is proved on, where openbox and metacity run the full scripts.
#
#   start      between the splash going and the cover coming, no more than
#              100 ms with nothing of the book on screen
#   placement  the open book: part 1's page window centred, the contents
#              window at the left edge and the palette at the right (the main
#              window's width less the palette's and 5), both level with the
#              page window and as tall; the dedication window centred
#   modal      after the error box, the window that had the keyboard has it
#              again (the palette, the page window), for 30 boxes: a race
#              lost one time in eight is caught in 98 runs of 100
#   minimise   after a palette choice the page window lies under the contents
#              window and the palette keeps the keyboard, also when the page
#              window was minimised and the choice or a part command brings
#              it back (where the window manager lets the reader minimise it)
#   other      while another program is active, the book's stay-on-top
#              windows stay on screen and above it
#   taskbar    tool windows skip the taskbar, the main window does not; no
#              window of the book demands attention after palette choices
#   quit       closing the main window with the book open ends the program
#              with status 0
#   cover      the cover minimised by the reader comes back on the screen
#              with the preface, the scribbles and the afterword (Ctrl+A, B,
#              D) opened from a page window, also where the window manager
#              keeps a minimised window mapped
#   stacking   with the page window widened over the docked windows: after
#              a palette choice the contents window lies above it, after a
#              part's command with its page window open the contents window
#              and the palette, and after the scribbles' command the letters
#              palette, then the contents window after two choices on it
#   goodbye    F2 then Ctrl+X (close the book) leaves the about window on
#              the screen with its goodbye, and F2 shows it again, round
#              after round
#   dedication after Escape closes the dedication window the keyboard is
#              with part 1's palette, and stays there
#   video      while a video opened in the player plays, the keyboard stays
#              with the player: Enter presses its "새로열기" again
#   buttons    the tool windows (part 1, its palette, the contents window,
#              the dedication window, the player) offer neither minimise nor
#              maximise: a small caption with a close box only
#   keys       the book says once, on standard error, which of its keys
#              another program holds: xfwm4 with Xfce's settings, Ctrl+F1-F4;
#              elsewhere nothing, and with another program holding Ctrl+F3
#              only while Num Lock is on, that key alone
#
#   wm_checks.sh BOOK CHECK
bin=$1
check=${2:?which check}
BOOK_E2E_TEST=wm_checks-$check
source "$(dirname "$0")/lib.sh"
xwatch=${BOOK_XWATCH:-$(dirname "$bin")/tests/book_xwatch}
[ -x "$xwatch" ] || fail "no watcher at $xwatch (BOOK_XWATCH)"
files=$(mktemp -d)
helper=""
cleanup() {
    [ -n "$helper" ] && { kill "$helper" 2>/dev/null || true; wait "$helper" 2>/dev/null || true; }
    stop_book
    rm -rf "$files"
}
trap cleanup EXIT

PART1=.
PALETTE1="      1  부"
CONTENTS="   차      례"
DEDICATION=......

# A check goes on past a fault where the next step still tells something;
# fails at its end with every fault found.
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

# A window is on screen: mapped, and its frame too.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Entry $1 (1 = the top one) of part 1's palette, clicked: its rows are
# 24 px apart from 15 px down, at 96 dpi.
choose() {
    local x y w h
    read -r x y w h < <(client_of "$palette")
    xdotool mousemove --sync $(( x + 40 )) $(( y + 15 + 24 * ($1 - 1) + 12 )) click 1
}

check_start() {
    local log=$files/shows.log m
    "$xwatch" shows --timeout-ms 60000 >"$log" &
    helper=$!
    wait_for grep -qx ready "$log" || fail "the watcher did not start"
    start_book "$bin"
    # start_book waited for the splash to go: the log holds the whole start.
    kill "$helper"; wait "$helper" 2>/dev/null || true; helper=""
    m=$(printf '%d' "$main")
    # The longest stretch with none of the book's windows on screen from the
    # splash's first showing until the cover's.
    read -r splash cover gap gone < <(awk -v pid="$pid" -v main="$m" '
        ($1 == "show" || $1 == "hide") && $4 == pid && cover == "" {
            if ($1 == "show") {
                if (splash == "") splash = $2
                if (shown == 0 && empty != "" && $2 - empty > gap) { gap = $2 - empty; gone = empty }
                shown++
                if ($3 == main) cover = $2
            } else if (--shown == 0) empty = $2
        }
        END { print (splash == "" ? "-" : splash), (cover == "" ? "-" : cover), gap + 0, (gone == "" ? "-" : gone) }' "$log")
    [ "$splash" != - ] || fail "no window of the book came on screen before the cover: $(tr '\n' ';' <"$log")"
    [ "$cover" != - ] || fail "the watcher never saw the cover come on screen: $(tr '\n' ';' <"$log")"
    echo "splash on screen at $splash ms, cover at $cover ms, longest gap $gap ms"
    awk -v g="$gap" 'BEGIN { exit !(g <= 100) }' ||
        fail "$gap ms with nothing of the book on screen, from $gone ms (the splash gone) to the cover at $cover ms"
}

check_placement() {
    local why=""
    open_the_book
    placed() {
        local px py pw ph lx ly lw lh tx ty tw th dx dy dw dh mx my mw mh
        read -r px py pw ph < <(frame_of "$page")
        read -r lx ly lw lh < <(frame_of "$palette")
        read -r tx ty tw th < <(frame_of "$contents")
        read -r dx dy dw dh < <(frame_of "$dedication")
        read -r mx my mw mh < <(frame_of "$main")
        why="part 1 $px,$py ${pw}x$ph, palette $lx,$ly ${lw}x$lh, contents $tx,$ty ${tw}x$th, dedication $dx,$dy ${dw}x$dh, main $mx,$my ${mw}x$mh on ${sw}x$sh"
        # The maximised main window's width as the screen shows it: icewm
        # hides its borders beyond the screen's edges.
        local left=$(( mx > 0 ? mx : 0 )) right=$(( mx + mw < sw ? mx + mw : sw ))
        near "$px" $(( (sw - pw) / 2 )) 1 && near "$py" $(( (sh - ph) / 2 )) 1 &&
            near "$dx" $(( (sw - dw) / 2 )) 1 && near "$dy" $(( (sh - dh) / 2 )) 1 &&
            [ "$ly $lh" = "$py $ph" ] && [ "$ty $th" = "$py $ph" ] &&
            [ "$lx" = $(( right - left - lw - 5 )) ] && [ "$tx" = "$left" ]
    }
    wait_for placed || fail "the open book: $why"
    # At 96 dpi a page window's client is 418 x 383.
    read -r x y w h < <(client_of "$page")
    [ "$w $h" = "418 383" ] || fail "part 1's client is ${w}x$h"
}

check_modal() {
    local round win
    # No print server: printing fails with the platform's message in the error box.
    export CUPS_SERVER=/nonexistent/cups.sock
    open_the_book
    dismiss_dedication
    for round in $(seq "${BOOK_E2E_ROUNDS:-30}"); do
        # The palette and the page window by turns.
        win=$palette
        [ $(( round % 2 )) = 0 ] && win=$page
        keys "$win" ctrl+p
        wait_modal "round $round: the error box of Ctrl+P in \"$(name_of "$win")\"" "$main" "$page" "$palette" "$contents"
        xdotool key Return
        wait_gone_id "$modal" || fail "round $round: the error box stayed"
        wait_for is_active "$win" ||
            fail "round $round: after the error box the keyboard is with \"$(name_of "$(active_window)")\" ($(active_window)), not \"$(name_of "$win")\" ($win)"
    done
}

check_minimise() {
    open_the_book
    dismiss_dedication
    # A choice shows the page window, then brings the contents window in
    # front of it; the palette it was made on keeps the keyboard, so that
    # Up and Down go on turning pages. (Where the page window lies against
    # the palette nobody sees: they never overlap.)
    restacked() {
        viewable "$page" && ! has_state "$page" HIDDEN && above "$contents" "$page" &&
            is_active "$palette"
    }
    state() {
        echo "part 1 $(has_state "$page" HIDDEN && echo minimised || echo shown)," \
            "the stacking $(stacking | tr '\n' ' ')(part 1 $page, contents $contents, palette $palette)," \
            "the keyboard with \"$(name_of "$(active_window)")\""
    }
    # Minimised as with its caption's button; false when the window manager
    # offers none and refuses, as the tool window's hints ask.
    minimise_page() {
        xdotool windowminimize "$page"
        if ! wait_for -t 2 has_state "$page" HIDDEN; then
            xprop -id "$page" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q '=' &&
                ! xprop -id "$page" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE ||
                fail "$1: part 1 could not be minimised"
            wait_for viewable "$page" || fail "$1: part 1 neither minimised nor on screen"
            echo "$BOOK_E2E_WM_NAME offers no minimise for part 1, and refuses: nothing to bring back"
            return 1
        fi
        # Some keep it mapped (mutter, muffin), off the screen all the same.
        wait_for not on_screen "$page" || fail "$1: part 1 minimised but on screen"
    }
    # A choice with part 1 on screen: the order every later case must keep.
    choose 3
    wait_for restacked || trouble "after a palette choice: $(state)"

    minimise_page "a palette choice" || { verdict; return 0; }
    choose 5
    page=$(find_window "$pid" "$PART1") || fail "a palette choice did not bring part 1 back"
    wait_for restacked || trouble "after a palette choice with part 1 minimised: $(state)"

    minimise_page "a part command"
    keys "$palette" ctrl+F1
    page=$(find_window "$pid" "$PART1") || fail "Ctrl+F1 did not bring part 1 back"
    palette=$(find_window "$pid" "$PALETTE1") || fail "no palette after Ctrl+F1"
    contents=$(find_window "$pid" "$CONTENTS") || fail "no contents window after Ctrl+F1"
    # Part 1's command docks the contents window before it shows the page
    # window, and the palette last: the palette in front of the page window.
    restacked_by_part1() {
        viewable "$page" && ! has_state "$page" HIDDEN && above "$palette" "$page" &&
            is_active "$palette"
    }
    wait_for restacked_by_part1 || trouble "after Ctrl+F1 with part 1 minimised: $(state)"
    verdict
}
not() { ! "$@"; }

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

check_other() {
    local other w tops tx ty tw th px ax ay
    open_the_book
    tops=("$page" "$palette" "$contents" "$dedication")
    # Between the contents window and part 1, where the reader can click it.
    read -r tx ty tw th < <(frame_of "$contents")
    read -r px _ _ _ < <(frame_of "$page")
    [ $(( px - tx - tw )) -ge 80 ] || fail "no room for another window between the contents window and part 1"
    "$xwatch" window "다른 프로그램" --at "$(( tx + tw + 20 )),$(( ty + 60 )),$(( px - tx - tw - 40 )),200" >"$files/other" &
    helper=$!
    wait_for test -s "$files/other" || fail "the other program's window never mapped"
    other=$(head -n1 "$files/other")
    read -r ax ay _ _ < <(client_of "$other")
    ax=$(( ax + 20 )) ay=$(( ay + 100 ))
    wait_for test "$(client_at "$ax" "$ay")" = "$other" || fail "the other program's window is covered: $(frame_of "$other")"
    click_other() { xdotool mousemove --sync "$ax" "$ay" click 1; }
    over_other() {
        for w in "${tops[@]}"; do
            viewable "$w" || { why="\"$(name_of "$w")\" ($w) is not on screen"; return 1; }
            above "$w" "$other" || { why="\"$(name_of "$w")\" ($w) is under it"; return 1; }
        done
    }
    stack() { echo "(stacking $(stacking | tr '\n' ' '), the other $other)"; }
    # A program the reader starts comes up active; one that does not, the
    # reader clicks.
    wait_for -t 2 is_active "$other" || click_other
    wait_for is_active "$other" || fail "the other program cannot be activated (active: $(active_window))"
    wait_for over_other && holds 1.5 over_other || fail "with another program active: $why $(stack)"
    # The reader works in it: kwin leaves the book's tool windows alone while
    # the program merely comes up active, and hides them once it is
    # activated again a moment later.
    click_other
    wait_for is_active "$other" || fail "a click in the other program left the keyboard with $(active_window)"
    holds 1 over_other || fail "after a click in the other program: $why $(stack)"
}

check_taskbar() {
    local w n look
    open_the_book
    tools=("$page" "$palette" "$contents" "$dedication")
    off_taskbar() { for w in "${tools[@]}"; do has_state "$w" SKIP_TASKBAR || return 1; done; }
    wait_for -t 2 off_taskbar || for w in "${tools[@]}"; do
        has_state "$w" SKIP_TASKBAR ||
            trouble "\"$(name_of "$w")\" is a tool window but not kept off the taskbar: state $(state_of "$w" | tr '\n' ' ')"
    done
    has_state "$main" SKIP_TASKBAR && trouble "the main window is kept off the taskbar"
    dismiss_dedication
    # Each choice shows another page in part 1's window.
    page_look() { import -window "$page" -depth 8 rgb:- 2>/dev/null | md5sum; }
    for n in 2 5 3 7; do
        look=$(page_look)
        choose "$n"
        wait_for not test "$(page_look)" = "$look" || fail "choice $n showed no other page"
    done
    calm() {
        why=""
        for w in $(windows_of "$pid"); do
            has_state "$w" DEMANDS_ATTENTION && why+=" \"$(name_of "$w")\" ($w)"
        done
        [ -z "$why" ]
    }
    holds 1 calm || trouble "after palette choices these demand attention:$why"
    verdict
}

check_quit() {
    local status=0
    open_the_book
    wmctrl -i -c "$main"
    wait_exit "$pid" || fail "the program goes on after closing the main window with the book open"
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

stacked() {
    local w
    why=""
    for w in "${@:2}"; do
        on_screen "$w" || { why="\"$(name_of "$w")\" ($w) is not on screen"; return 1; }
        above "$w" "$1" || { why="\"$(name_of "$w")\" ($w) is under \"$(name_of "$1")\" ($1)"; return 1; }
    done
}
stack_now() { echo "the stacking $(stacking | tr '\n' ' ')"; }

# Wider than the screen's middle, so that it lies over the windows docked
# at either edge: a stacking fault then shows.
widen() {
    local x y w h
    xdotool windowsize "$1" 900 300
    read -r x y w h < <(frame_of "$1")
    xdotool windowmove "$1" 40 "$y"
    overlapping() {
        read -r x _ w _ < <(frame_of "$1")
        [ "$w" -ge 850 ] && [ "$x" -le 60 ]
    }
    wait_for overlapping "$1" || fail "\"$(name_of "$1")\" could not be widened: $(frame_of "$1")"
}

check_cover() {
    local key win letters
    open_the_book
    dismiss_dedication
    win=$page
    for key in a b d; do
        xdotool windowminimize "$main"
        wait_for -t 3 iconic "$main" || fail "the cover could not be minimised"
        keys "$win" ctrl+$key
        letters=$(find_window "$pid" .....) || fail "Ctrl+$key showed no letters page"
        wait_for on_screen "$main" ||
            trouble "Ctrl+$key from \"$(name_of "$win")\": the cover stays minimised ($(xprop -id "$main" WM_STATE | sed -n 's/.*window state: //p'), state $(state_of "$main" | tr '\n' ' '))"
        win=$letters
    done
    verdict
}

check_stacking() {
    local page2 palette2 letters lpalette
    open_the_book
    dismiss_dedication
    widen "$page"
    choose 3
    wait_for stacked "$page" "$contents" || trouble "after a palette choice: $why; $(stack_now)"

    # Part 2's command shows its page window, then docks the contents
    # window and the palette to it: both in front.
    keys "$palette" ctrl+F2
    page2=$(find_window "$pid" ..) || fail "Ctrl+F2 did not show part 2"
    palette2=$(find_window "$pid" "   2 부") || fail "no palette after Ctrl+F2"
    widen "$page2"
    keys "$palette2" ctrl+F2
    wait_for stacked "$page2" "$contents" "$palette2" ||
        trouble "after Ctrl+F2 with part 2 open: $why; $(stack_now)"
    palette=$palette2
    choose 3
    wait_for stacked "$page2" "$contents" || trouble "after a choice in part 2: $why; $(stack_now)"

    # The scribbles: the letters page, its palette docked in front of it;
    # each choice then brings the contents window in front.
    keys "$palette2" ctrl+b
    letters=$(find_window "$pid" .....) || fail "Ctrl+B showed no letters page"
    lpalette=$(find_window "$pid" "   편지/낙서") || fail "no letters palette after Ctrl+B"
    widen "$letters"
    keys "$lpalette" ctrl+b
    wait_for stacked "$letters" "$lpalette" || trouble "after Ctrl+B: $why; $(stack_now)"
    palette=$lpalette
    choose 2
    choose 4
    wait_for stacked "$letters" "$contents" ||
        trouble "after two choices on the letters palette: $why; $(stack_now)"
    verdict
}

check_goodbye() {
    local round win about
    local ABOUT=@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@
    open_the_book
    dismiss_dedication
    win=$palette
    for round in 1 2 3 4; do
        keys "$win" F2
        about=$(find_window "$pid" "$ABOUT") || fail "round $round: F2 showed no about window"
        wait_for on_screen "$about" || trouble "round $round: F2 left the about window off the screen"
        keys "$about" ctrl+x
        # Closed and shown again by the one command: on the screen, and still
        # there a moment later, once the window manager has done with it.
        wait_for on_screen "$about" && holds 1 on_screen "$about" ||
            trouble "round $round: after Ctrl+X the goodbye is not on the screen ($(xwininfo -id "$about" | sed -n 's/.*Map State: //p'), WM_STATE $(xprop -id "$about" WM_STATE | sed -n 's/.*window state: //p'))"
        if on_screen "$about"; then
            wmctrl -i -c "$about"
            wait_for not on_screen "$about" || fail "round $round: the about window would not close"
        fi
        win=$main
    done
    verdict
}

check_dedication() {
    open_the_book
    keys "$dedication" Escape
    wait_gone "$pid" "$DEDICATION" || fail "the dedication window stayed"
    wait_for is_active "$palette" && holds 1 is_active "$palette" ||
        fail "after Escape on the dedication window the keyboard is with \"$(name_of "$(active_window)")\" ($(active_window)), not the palette ($palette)"
}

check_video() {
    local player before w video dialog
    make_ball_video "$files/ball.avi" 250
    start_book "$bin"
    keys "$main" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    # A tool window is not given the keyboard when it shows: the reader clicks it.
    xdotool windowactivate --sync "$player"
    wait_for is_active "$player" || fail "the player cannot be activated"
    before=$(windows_of "$pid")
    open_in_player "$files/ball.avi"
    video=$(new_window "$pid" "$before") || fail "no video window came up"
    wait_for viewable "$video" || fail "the video window is not on screen"
    press_player_button 0
    wait_for is_active "$player" && holds 1 is_active "$player" ||
        fail "with the video playing the keyboard is with \"$(name_of "$(active_window)")\" ($(active_window)), not the player ($player; the video $video)"
    # The keyboard is the player's: Enter is its "새로열기" again.
    before=$(windows_of "$pid")
    xdotool key Return
    dialog=$(new_window "$pid" "$before") || fail "Enter in the player, with the video playing, opened no dialog"
    xdotool key Escape
    wait_gone_id "$dialog" || fail "the open dialog stayed"
}

check_buttons() {
    local player w offered
    open_the_book
    keys "$dedication" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    # What the window manager offers is what its caption's buttons show.
    for w in "$page" "$palette" "$contents" "$dedication" "$player"; do
        offered=$(allowed_actions "$w" | grep -E '^(MINIMIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT)$' | paste -sd ' ' || true)
        [ -z "$offered" ] || trouble "\"$(name_of "$w")\" ($w) is a tool window, and $BOOK_E2E_WM_NAME offers $offered on it"
        allowed_actions "$w" | grep -qx CLOSE || trouble "\"$(name_of "$w")\" ($w) has no close box"
    done
    verdict
}

check_keys() {
    local said settings=""
    # Lines of the book's standard error that say keys are taken.
    taken() { grep -F "taken by the window manager" "$work/out.log" || true; }
    said_once() { [ "$(grep -c "$1" <<<"$said")" = 1 ] && [ "$(wc -l <<<"$said")" = 1 ]; }
    if [ "$BOOK_E2E_WM_NAME" = xfwm4 ]; then
        # xfwm4 takes its keys from the settings daemon of Xfce, as in a
        # whole Xfce session: Ctrl+F1-F4 go to workspaces 1-4.
        (
            export HOME=$X_DIR/home XDG_CONFIG_HOME=$X_DIR/home/.config
            export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$X_DIR/bus.address")
            exec /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
        ) >"$files/xfconfd.log" 2>&1 &
        settings=$!
        (
            export HOME=$X_DIR/home XDG_CONFIG_HOME=$X_DIR/home/.config NO_AT_BRIDGE=1
            export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$X_DIR/bus.address")
            exec xfwm4 --compositor=off --replace
        ) >"$files/xfwm4.log" 2>&1 &
        helper=$!
        held() { ! timeout 1 "$xwatch" grab 0xffbe 4 >/dev/null 2>&1; }
        wait_for held || fail "xfwm4 with its settings does not hold Ctrl+F1"
        start_book "$bin"
        said=$(taken)
        kill "$settings" 2>/dev/null || true
        said_once "^Ctrl+F1, Ctrl+F2, Ctrl+F3 and Ctrl+F4 are taken by the window manager" ||
            trouble "not said once that Ctrl+F1-F4 are taken: $(cat "$work/out.log")"
        verdict
        return
    fi
    start_book "$bin"
    said=$(taken)
    [ -z "$said" ] || trouble "keys said taken under $BOOK_E2E_WM_NAME, which holds none: $said"
    stop_book
    pid="" work=""
    # A key another program holds with one state of the locks only is lost
    # in that state: F3 (keysym 0xffc0) with Control and Mod2, Num Lock's
    # modifier on this server.
    "$xwatch" grab 0xffc0 0x14 >"$files/grab" &
    helper=$!
    wait_for grep -qx grabbed "$files/grab" || fail "the other program could not grab Ctrl+F3"
    start_book "$bin"
    said=$(taken)
    said_once "^Ctrl+F3 is taken by the window manager" && ! grep -q "Ctrl+F[124]" <<<"$said" ||
        trouble "with another program holding Ctrl+F3 under Num Lock, not said once that it alone is taken: $(cat "$work/out.log")"
    verdict
}

case $check in
    start | placement | modal | minimise | other | taskbar | quit | cover | stacking | goodbye | keys | buttons | dedication | video) "check_$check" ;;
    *) fail "no check \"$check\"" ;;
esac
echo "1 passed, 0 failed"
