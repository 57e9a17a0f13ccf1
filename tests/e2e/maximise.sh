#!/usr/bin/env bash
# The main window follows its frame whoever changes it: maximised and
# restored by the window manager (as its caption buttons do), the cover lays
# out to the new frame and the open-book command docks to it; the covering
# step covers the whole maximised client; close-the-book restores exactly the
# first frame, however often.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
rounds=${BOOK_E2E_ROUNDS:-4}
PURPLE="128 0 128" GREY="128 128 128" NAVY="0 0 128"

start_book "$bin"
read -r fx0 fy0 fw0 fh0 < <(frame_of "$main")
read -r cx0 cy0 cw0 ch0 < <(client_of "$main")
# The cover's client is 527 x 375 at 96 dpi, under a menu bar.
menu=$(( ch0 - 375 ))
[ "$cw0" = 527 ] && [ "$menu" -gt 10 ] && [ "$menu" -lt 40 ] || fail "first client ${cw0}x$ch0"

client_is() { [ "$(client_of "$1")" = "$2" ]; }
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }
# The client fills the work area under the window manager's maximised frame.
fills_screen() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    is_maximised "$1" && [ "$x" -le 0 ] && [ "$y" -le 0 ] && [ $(( x + w )) -ge "$sw" ] && [ $(( y + h )) -ge "$sh" ]
}
# Inside its one-pixel bevel, the client's bottom right shows this colour (under some window
# managers a maximised frame keeps its borders: the client's corner is the
# far corner of what the book covers).
corner_is() {
    local x y w h
    read -r x y w h < <(client_of "$main")
    pixel_is $(( x + w - 2 )) $(( y + h - 2 )) "$1"
}
corner() {
    local x y w h
    read -r x y w h < <(client_of "$main")
    pixel $(( x + w - 2 )) $(( y + h - 2 ))
}
restored() { ! is_maximised "$main" && client_is "$main" "$cx0 $cy0 $cw0 $ch0" && frame_is "$main" "$fx0 $fy0 $fw0 $fh0"; }

# Maximised by the window manager: the purple face reaches the far corner.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
wait_for fills_screen "$main" || fail "not maximised: $(frame_of "$main")"
wait_for corner_is "$PURPLE" || fail "maximised cover at the far corner: $(corner)"
import -window root "${BOOK_E2E_SHOTS:-$work}/maximised-$BOOK_E2E_WM_NAME.png"
# ... and restored by it: the first frame, the face whole.
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
wait_for restored || fail "restored to $(frame_of "$main") / $(client_of "$main"), first $fx0 $fy0 $fw0 $fh0 / $cx0 $cy0 $cw0 $ch0"
wait_for pixel_is $(( cx0 + cw0 - 2 )) $(( cy0 + ch0 - 2 )) "$PURPLE" || fail "restored cover at its corner"

# Maximised by the window manager, then the open-book command: the palette
# and the contents window dock to the screen's edges.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
wait_for fills_screen "$main" || fail "not maximised again"
wait_for buttons_bare "$main" "$menu" || fail "the curtains over the cover's buttons never dropped"
read -r cx cy cw ch < <(client_of "$main")
xdotool mousemove --sync $(( cx + 427 )) $(( cy + menu + 100 )) click 1
find_open_book
docked() {
    local px py pw ph lx ly lw lh tx ty tw th
    read -r px py pw ph < <(frame_of "$page")
    read -r lx ly lw lh < <(frame_of "$palette")
    read -r tx ty tw th < <(frame_of "$contents")
    [ $(( lx + lw )) = $(( sw - 5 )) ] && [ "$ly" = "$py" ] && [ "$lh" = "$ph" ] &&
        [ "$tx" = 0 ] && [ "$ty" = "$py" ] && [ "$th" = "$ph" ]
}
wait_for docked || fail "docking: page $(frame_of "$page"), palette $(frame_of "$palette"), contents $(frame_of "$contents")"
wait_for corner_is "$GREY" || fail "covered face at the far corner: $(corner)"
keys "$dedication" Escape
wait_gone "$pid" '......' || fail "dedication still up"

# Close-the-book and the covering step, over and over: the first frame each
# time, the whole client covered each time (navy after close-the-book).
for round in $(seq "$rounds"); do
    keys "$palette" ctrl+x
    wait_for restored || fail "round $round: close-the-book left $(frame_of "$main") / $(client_of "$main") $(state_of "$main" | tr '\n' ' ')"
    wait_for pixel_is $(( cx0 + cw0 - 2 )) $(( cy0 + ch0 - 2 )) "$PURPLE" || fail "round $round: cover not whole after close-the-book"
    keys "$main" ctrl+F1
    wait_for fills_screen "$main" || fail "round $round: covering did not maximise"
    wait_for corner_is "$NAVY" || fail "round $round: covered face at the far corner $(corner)"
    palette=$(find_window "$pid" '      1  부') || fail "round $round: no part 1 palette"
    # A maximise and restore of the window manager's in between.
    if [ $(( round % 2 )) = 0 ]; then
        wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
        wait_for restored || fail "round $round: the window manager's restore left $(frame_of "$main")"
        wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
        wait_for fills_screen "$main" || fail "round $round: not maximised"
    fi
done
kill -0 "$pid" || fail "the book ended"
echo "1 passed, 0 failed"
