# Helpers for the end-to-end tests: the real program under X with a window
# manager, driven with xdotool and checked with xwininfo. Sourced.
set -euo pipefail

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/services/x.sh"

# With BOOK_E2E_WM (openbox, metacity, xfwm4, icewm, kwin, mutter or muffin) the test gets
# an X server and that window manager of its own: their frames differ, and
# the book must follow each. Without it, the shared display that scripts/test starts.
own_x() {
    local wm=$1 dir
    dir=$(mktemp -d /tmp/byeolmuri-x.XXXXXX)
    start_x "$dir" "$wm" || { rm -rf "$dir"; echo "FAIL: no X server with $wm" >&2; exit 1; }
    export DISPLAY=$X_DISPLAY
    # Whatever trap the test sets, the server and its window manager go
    # when the test's shell does; a signal to the whole test (a time limit,
    # Ctrl+C) leaves this watcher to clean up after it.
    ( trap '' INT TERM HUP
      while kill -0 $$ 2>/dev/null; do sleep 0.5; done
      stop_x; rm -rf "$dir" ) >/dev/null 2>&1 &
    BOOK_E2E_WM_NAME=$wm
}
if [ -n "${BOOK_E2E_WM:-}" ]; then
    own_x "$BOOK_E2E_WM"
else
    : "${BOOK_TEST_DISPLAY:?scripts/test starts the X server}"
    export DISPLAY=$BOOK_TEST_DISPLAY
    BOOK_E2E_WM_NAME=openbox
fi

fail() {
    echo "FAIL: $*" >&2
    [ -n "${BOOK_E2E_SHOTS:-}" ] && import -window root "$BOOK_E2E_SHOTS/fail-${BOOK_E2E_TEST:-$(basename "$0" .sh)}-${BOOK_E2E_WM_NAME:-x}.png" 2>/dev/null
    exit 1
}

# The visible window of the program with exactly this name (xdotool's own
# name search takes a regex, which misbehaves with Korean names).
name_of() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
visible_named() {
    local pid=$1 name=$2 w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(name_of "$w")" = "$name" ] && { echo "$w"; return 0; }
    done
    return 1
}
find_window() {
    local w
    for _ in $(seq 200); do
        w=$(visible_named "$1" "$2") && { echo "$w"; return 0; }
        sleep 0.05
    done
    return 1
}

# Waits until no visible window of the program has this name.
wait_gone() {
    for _ in $(seq 200); do
        visible_named "$1" "$2" >/dev/null || return 0
        sleep 0.05
    done
    return 1
}

# "left right top bottom" of the frame the window manager gives the window
# (_NET_FRAME_EXTENTS), once it has said.
extents_of() {
    local e
    for _ in $(seq 100); do
        e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
        [ -n "$e" ] && { echo "$e"; return 0; }
        sleep 0.02
    done
    echo "0 0 0 0"
}

# "x y w h" of a client window's frame as the window manager reports it.
frame_of() {
    local l r t b x y w h
    read -r l r t b < <(extents_of "$1")
    read -r x y w h < <(client_of "$1")
    echo $(( x - l )) $(( y - t )) $(( w + l + r )) $(( h + t + b ))
}

# The window manager's state atoms of a window, one a line (MAXIMIZED_VERT,
# HIDDEN, ABOVE, ...), without the _NET_WM_STATE_ prefix.
state_of() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ' | tr , '\n' |
        sed 's/^_NET_WM_STATE_//'
}
has_state() { state_of "$1" | grep -qx "$2"; }

# Client windows bottom to top, as decimal ids.
stacking() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# *//p' | tr -d ,); do
        printf '%d\n' "$w"
    done
}
# True when window $1 is above window $2 in the stacking order.
above() {
    local a b
    a=$(stacking | grep -nx "$(printf '%d' "$1")" | cut -d: -f1)
    b=$(stacking | grep -nx "$(printf '%d' "$2")" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
active_window() { printf '%d\n' "$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p' | cut -d, -f1)"; }

# Waits for a command to succeed, up to five seconds or with -t up to that
# many; after the deadline the command's last try decides.
wait_for() {
    local limit=5
    if [ "$1" = -t ]; then
        limit=$2
        shift 2
    fi
    local end=$(( ${EPOCHREALTIME/[.,]/} + limit * 1000000 ))
    until "$@"; do
        [ "${EPOCHREALTIME/[.,]/}" -lt "$end" ] || { "$@"; return; }
        sleep 0.05
    done
}

# True when a command succeeds on every try for this many seconds: for what
# must not happen (a window hidden, a flag set), which no event announces.
holds() {
    local end
    end=$(( ${EPOCHREALTIME/[.,]/} + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }') ))
    shift
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$end" ]; do
        "$@" || return 1
        sleep 0.05
    done
    "$@"
}

# "x y w h" of the client window itself, absolute.
client_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

near() { [ $(( $1 - $2 )) -le "$3" ] && [ $(( $2 - $1 )) -le "$3" ]; }

# "r g b" of a screen pixel.
pixel() {
    import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- 2>/dev/null |
        awk 'NR==2{gsub(/[()]/," ",$2); split($2,c,","); print int(c[1]), int(c[2]), int(c[3])}'
}

# Starts the book in a fresh folder with a short title song of its own and
# waits for the main window: sets pid, main, work, sw and sh. The caller's
# EXIT trap should call stop_book.
MAIN_CAPTION="  별무리 정원 - 버슬 시집"
start_book() {
    local bin=$1
    work=$(mktemp -d)
    (cd "$work" && sox -n -r 22050 -c 1 -b 16 rovtak.wav synth "${BOOK_E2E_SONG:-0.2}" sine 440 vol 0.5 2>/dev/null) ||
        fail "no sox"
    (cd "$work" && exec "$bin" >"$work/out.log" 2>&1) &
    pid=$!
    main=$(find_window "$pid" "$MAIN_CAPTION") || fail "main window never mapped"
    read -r sw sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
    # The splash can carry the book's name for a moment: wait until it is gone.
    wait_for only_window_shown "$pid"
    main=$(find_window "$pid" "$MAIN_CAPTION")
}
# Also where nothing was started: an exit handler goes on after it.
stop_book() {
    xdotool keyup ctrl shift alt 2>/dev/null || true
    if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    if [ -n "${work:-}" ]; then rm -rf "$work"; fi
}

only_window_shown() { [ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" -eq 1 ]; }
pointer_on() { [ "$(xdotool getmouselocation --shell | sed -n 's/WINDOW=//p')" = "$(printf '%d' "$1")" ]; }
is_active() { [ "$(active_window)" = "$(printf '%d' "$1")" ]; }

# The windows the open-book command brings up: part 1, its palette, the
# contents and the dedication windows (sets page, palette, contents and
# dedication). An argument goes before each failure's message.
find_open_book() {
    page=$(find_window "$pid" '.') || fail "${1:-}part 1 never shown"
    palette=$(find_window "$pid" '      1  부') || fail "${1:-}no part 1 palette"
    contents=$(find_window "$pid" '   차      례') || fail "${1:-}no contents window"
    dedication=$(find_window "$pid" '......') || fail "${1:-}no dedication window"
}

# Presses keys in a window of the book, as the reader does: the window is
# activated, then the keys go through the X server's input (keys sent to a
# window that is not active are synthetic, and may be dropped). They are let
# go again: the focus can move while they are down, and the X server would
# repeat them.
keys() {
    local win=$1; shift
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    wait_for is_active "$win" || fail "$(name_of "$win") cannot be activated (the keyboard is with \"$(name_of "$(active_window)")\"; $(xwininfo -id "$win" | grep "Map State"); $(state_of "$win" | tr "\n" " "); $(xprop -id "$win" WM_STATE _NET_WM_WINDOW_TYPE | tr "\n" " "))"
    xdotool key "$@"
    xdotool keyup ctrl shift alt 2>/dev/null || true
}

# Waits until the window manager has maximised (or, with "not", restored) a window.
is_maximised() { has_state "$1" MAXIMIZED_VERT && has_state "$1" MAXIMIZED_HORZ; }

# Waits until the program has ended; fails the test otherwise.
wait_exit() {
    for _ in $(seq "${2:-60}"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
    return 1
}

# "r g b" of screen pixel x y is exactly the given colour.
pixel_is() {
    local r g b
    read -r r g b < <(pixel "$1" "$2")
    [ "$r $g $b" = "$3" ]
}

# True once the curtains that cover the cover's two buttons at start-up have
# dropped (at the first one-second tick): the buttons' silver face shows on
# both where the curtains' black and grey were. The buttons lie at 346..509,
# 37..324 of the client at 96 dpi, under the menu bar; $2 is the bar's
# height, by default the client's height less the cover's 375.
buttons_bare() {
    local x y w h top at ax ay
    read -r x y w h < <(client_of "$1")
    top=$(( y + ${2:-$(( h - 375 ))} ))
    for at in "380 60" "427 60" "470 60" "380 210" "470 210"; do
        read -r ax ay <<<"$at"
        pixel_is $(( x + ax )) $(( top + ay )) "192 192 192" || return 1
    done
}

# " 펼쳐보기", the upper button on the cover's right, once it shows whole.
open_book() {
    local x y w h
    wait_for buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
    read -r x y w h < <(client_of "$main")
    xdotool mousemove --sync $(( x + 427 )) $(( y + h - 375 + 100 )) click 1
}

# ------------------------------------------------------------ the player

# A video of a ball moving over a still ground with a tone, $2 frames at 25
# a second (and as long a tone), written to $1.
make_ball_video() {
    local frames=$2
    gst-launch-1.0 -q -e videotestsrc pattern=ball num-buffers="$frames" \
        ! video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert ! avenc_mpeg4 \
        ! avimux name=mux ! filesink location="$1" \
        audiotestsrc num-buffers=$(( frames * 22050 / 25 / 1024 )) samplesperbuffer=1024 \
        ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! mux. >/dev/null 2>&1 ||
        fail "gst-launch-1.0 could not make the video"
}

PLAYER_CAPTION="    연   주   하   기"
# The player's client area at 96 dpi: its layout is stored at text height 16,
# this screen's is 13.
scaled() { echo $(( $1 * 13 / 16 )); }

# The windows of the program on top, for modal windows: its process id as
# the window says, the topmost of its windows, and a window of the program
# on top, active and not one of those given (set as modal by wait_modal,
# which fails with the stacking if none comes within five seconds).
pid_of() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.*= *//p'; }
topmost() {
    local w
    for w in $(stacking | tac); do
        [ "$(pid_of "$w")" = "$pid" ] && { echo "$w"; return 0; }
    done
    return 1
}
modal_on_top() {
    local top k
    top=$(topmost) || return 1
    for k in "$@"; do [ "$top" = "$(printf '%d' "$k")" ] && return 1; done
    is_active "$top" && echo "$top"
}
wait_modal() {
    local what=$1; shift
    for _ in $(seq 100); do
        modal=$(modal_on_top "$@") && return 0
        sleep 0.05
    done
    fail "$what: not on top and active (top $(topmost), active $(active_window))"
}

# Windows of the program, visible, one id a line.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }
# Waits for a visible window of the program that is not in $2 (a list), up
# to ten seconds or with -t up to that many.
new_window() {
    local limit=10
    if [ "$1" = -t ]; then
        limit=$2
        shift 2
    fi
    local w end=$(( ${EPOCHREALTIME/[.,]/} + limit * 1000000 ))
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$end" ]; do
        for w in $(windows_of "$1"); do
            grep -qx "$w" <<<"$2" || { echo "$w"; return 0; }
        done
        sleep 0.05
    done
    return 1
}
# Waits until the window with this id is no longer shown by the program ($pid).
wait_gone_id() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.05
    done
    return 1
}

# In the player, which has the keyboard: Enter presses the default button
# ("새로열기"), the open dialog takes the typed path.
open_in_player() {
    local before dialog
    before=$(windows_of "$pid")
    xdotool key Return
    dialog=$(new_window "$pid" "$before") || fail "Enter in the player opened no dialog"
    wait_for is_active "$dialog" || fail "the open dialog does not have the keyboard"
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_gone_id "$dialog" || fail "the open dialog stayed"
}

# Presses button $1 (0 = play ... 8 = eject) of the player's bar ($player).
press_player_button() {
    local px py pw ph
    read -r px py pw ph < <(client_of "$player")
    xdotool mousemove --sync $(( px + $(scaled 15) + $(scaled 307) * (2 * $1 + 1) / 18 )) \
        $(( py + $(scaled 25) + $(scaled 30) / 2 )) click 1
}

# The book answers: F2 brings up the about window within two seconds. It is
# closed again, so that it covers nothing the test goes on with.
ABOUT_CAPTION="@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@"
book_answers_f2() {
    local w
    keys "$main" F2
    for _ in $(seq 40); do
        if w=$(visible_named "$pid" "$ABOUT_CAPTION"); then
            wmctrl -i -c "$w"
            wait_gone_id "$w" || fail "$1: the about window stayed"
            return 0
        fi
        sleep 0.05
    done
    fail "$1: F2 brought up no about window within 2 s"
}

# ------------------------------------------------------------ the reader's window-manager actions

# Minimised (iconic) as the window manager reports it: WM_STATE or the
# _NET_WM_STATE it keeps beside it.
iconic() {
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' || has_state "$1" HIDDEN
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
on_screen() { viewable "$1" && ! iconic "$1"; }


# What the window manager lets the reader do with a window, one a line
# (MINIMIZE, MAXIMIZE_HORZ, CLOSE, ...), without the _NET_WM_ACTION_ prefix.
allowed_actions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ' |
        tr , '\n' | sed 's/^_NET_WM_ACTION_//'
}

# The process of a window (the media system's video window writes it in hex).
pid_of_window() {
    local p
    p=$(xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.*= *//p')
    [ -n "$p" ] && printf '%d\n' "$p"
}
# The program's client windows on the screen, bottom to top.
book_stacking() {
    local w
    for w in $(stacking); do
        [ "$(pid_of_window "$w")" = "$pid" ] && on_screen "$w" && echo "$w"
    done
}
# The client window (the one the window manager stacks) that holds window $1:
# itself, or the nearest ancestor in _NET_CLIENT_LIST.
client_window_of() {
    local w clients
    w=$(printf '%d' "$1")
    clients=$(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# *//p' | tr -d , | tr ' ' '\n' |
        while read -r c; do [ -n "$c" ] && printf '%d\n' "$c"; done)
    while [ -n "$w" ] && [ "$w" != 0 ]; do
        grep -qx "$w" <<<"$clients" && { echo "$w"; return 0; }
        w=$(xwininfo -tree -id "$w" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$w" ] && w=$(printf '%d' "$w")
    done
    return 1
}
# Names of windows, for messages.
names_of() {
    local w
    for w in "$@"; do printf '"%s" ' "$(name_of "$w")"; done
}

# Checks that go on after a miss, so that one run tells of each: check_begin
# NAME starts one, miss MESSAGE records a failure of it (the first with a
# screenshot), check_end counts it; check_tally prints "P passed, F failed"
# and fails the test when any check missed.
checks_passed=0 checks_failed=0
check_begin() { check_name=$1; check_misses=0; }
miss() {
    echo "FAIL: $check_name: $*" >&2
    [ "$check_misses" = 0 ] && [ -n "${BOOK_E2E_SHOTS:-}" ] &&
        import -window root "$BOOK_E2E_SHOTS/fail-$(basename "$0" .sh)-${BOOK_E2E_WM_NAME:-x}-$(( checks_failed + 1 )).png" 2>/dev/null
    check_misses=$(( check_misses + 1 ))
}
check_end() {
    if [ "$check_misses" = 0 ]; then
        checks_passed=$(( checks_passed + 1 ))
        echo "ok: $check_name"
    else
        checks_failed=$(( checks_failed + 1 ))
    fi
}
check_tally() {
    echo "$checks_passed passed, $checks_failed failed"
    [ "$checks_failed" = 0 ]
}
