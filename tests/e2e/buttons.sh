#!/usr/bin/env bash
# The music player's bitmap buttons in the classic look, read from the
# screen: the face is the button face colour (192,192,192) and so is the
# glyphs' ground; the default button "새로열기" wears a black outline and the
# dotted focus mark until the focus moves to "닫   기".
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
start_book "$bin"
xdotool key --window "$main" F3
player=$(find_window "$pid" "    연   주   하   기") || fail "no music player"
read -r px py _ _ < <(client_of "$player")

# The layout is drawn at 120 dpi with text height 16; here text height 13:
# "새로열기" at (329, 20) 145 x 44 and "닫   기" at (329, 144) become
# (267, 16) 118 x 36 and (267, 117) 118 x 36; glyphs 2 from the left edge,
# centred vertically: (2, 2) in the button.
ok_x=$(( px + 267 )) ok_y=$(( py + 16 ))
close_x=$(( px + 267 )) close_y=$(( py + 117 ))
face="192 192 192"
is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
wait_for is $(( ok_x + 60 )) $(( ok_y + 6 )) "$face" || true
import -window root "${BOOK_E2E_SHOTS:-$work}/player-buttons.png"

failures=0
check() {  # x y expected what
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || { echo "FAIL: $4 is $got, not $3" >&2; failures=$(( failures + 1 )); }
}
for b in "새로열기 $ok_x $ok_y" "닫기 $close_x $close_y"; do
    read -r name bx by <<<"$b"
    check $(( bx + 60 )) $(( by + 6 )) "$face" "$name: the face above the caption"
    check $(( bx + 110 )) $(( by + 28 )) "$face" "$name: the face right of the caption"
    # Glyph ground: its top rows and its left column are ground in all three glyphs.
    check $(( bx + 2 + 12 )) $(( by + 2 + 3 )) "$face" "$name: the glyph's ground at its top"
    check $(( bx + 2 + 31 )) $(( by + 2 + 3 )) "$face" "$name: the glyph's ground at its top right"
done
# Outline and focus mark on "새로열기": black at its edge, its white edge
# inside; "닫   기" begins with its white edge.
check "$ok_x" $(( ok_y + 18 )) "0 0 0" "새로열기: the default outline"
check $(( ok_x + 1 )) $(( ok_y + 18 )) "255 255 255" "새로열기: the light edge inside the outline"
check "$close_x" $(( close_y + 18 )) "255 255 255" "닫기: the light edge"
# Dots every other pixel along the mark's top row, 4 inside the edge.
dots() {  # x y: black pixels among 20 on the row from x
    local n=0 i
    for i in $(seq 0 19); do [ "$(pixel $(( $1 + i )) "$2")" = "0 0 0" ] && n=$(( n + 1 )); done
    echo "$n"
}
has_dots() { [ "$(dots "$1" "$2")" = "$3" ]; }
# The mark comes with the window's activation, which the window manager
# may give a moment after the outline is drawn.
wait_for has_dots $(( ok_x + 50 )) $(( ok_y + 4 )) 10 || {
    echo "FAIL: 새로열기 has $(dots $(( ok_x + 50 )) $(( ok_y + 4 ))) of 20 focus dots" >&2
    failures=$(( failures + 1 ))
}
n=$(dots $(( close_x + 50 )) $(( close_y + 4 )))
[ "$n" = 0 ] || { echo "FAIL: 닫기 shows $n focus dots without the focus" >&2; failures=$(( failures + 1 )); }

# Tab twice (past the cancel button, 0 x 0): the focus, and with it the
# outline, goes to "닫   기".
xdotool key --window "$player" Tab Tab
wait_for is "$close_x" $(( close_y + 18 )) "0 0 0" ||
    { echo "FAIL: 닫기 has no outline with the focus" >&2; failures=$(( failures + 1 )); }
check "$ok_x" $(( ok_y + 18 )) "255 255 255" "새로열기: the outline after Tab"
wait_for has_dots $(( close_x + 50 )) $(( close_y + 4 )) 10 || {
    echo "FAIL: 닫기 has $(dots $(( close_x + 50 )) $(( close_y + 4 ))) of 20 focus dots with the focus" >&2
    failures=$(( failures + 1 ))
}

[ "$failures" = 0 ] || fail "$failures button pixels wrong"
kill -0 "$pid" || fail "the book ended"
echo "1 passed, 0 failed"
