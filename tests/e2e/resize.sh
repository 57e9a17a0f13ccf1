#!/usr/bin/env bash
# Page windows follow their frame when the reader resizes them (client,
# white panel and centred page, no black band), tool windows offer only a
# close box, and showing a window the window manager minimised brings it back.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
WHITE="255 255 255"

start_book "$bin"
keys "$main" ctrl+F4
page=$(find_window "$pid" '....') || fail "part 4 never shown"
palette=$(find_window "$pid" '      4  부') || fail "no part 4 palette"
contents=$(find_window "$pid" '   차      례') || fail "no contents window"

# Tool windows ask for a close box only: their Motif hints offer moving,
# resizing and closing, never minimising (8) or maximising (16). metacity
# follows that; openbox keeps both buttons on utility windows whatever the
# hints say, so there the window must cope with being minimised or maximised.
for w in "$page" "$palette" "$contents"; do
    read -r flags funcs _ < <(xprop -id "$w" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ,)
    [ $(( flags & 1 )) = 1 ] && [ $(( funcs & 24 )) = 0 ] && [ $(( funcs & 32 )) = 32 ] ||
        fail "$(name_of "$w") asks for functions $funcs"
    if [ "$BOOK_E2E_WM_NAME" = metacity ]; then
        actions=$(xprop -id "$w" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/.*= *//p')
        case $actions in
            *MINIMIZE* | *MAXIMIZE*) fail "$(name_of "$w") allows: $actions" ;;
        esac
    fi
done

# The panel (white, a one-pixel bevel) fills the client; the page picture
# stays centred in it.
filled() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    [ "$w $h" = "$2 $3" ] || return 1
    pixel_is $(( x + w - 4 )) $(( y + h - 4 )) "$WHITE" && pixel_is $(( x + w - 4 )) $(( y + 4 )) "$WHITE" &&
        pixel_is $(( x + 4 )) $(( y + h - 4 )) "$WHITE"
}
# Where the page's middle row first leaves white, from the client's centre:
# a page that stays centred keeps it whatever the client's size.
page_offset() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    local row
    row=$(import -window root -crop "$(( w - 8 ))x1+$(( x + 4 ))+$(( y + h / 2 ))" -depth 8 txt:- 2>/dev/null)
    awk -v w="$w" 'NR > 1 && $3 != "#FFFFFF" && !done { split($1, p, ","); print p[1] + 4 - int(w / 2); done = 1 }' <<<"$row"
}
centred_page() {
    local o
    o=$(page_offset "$1")
    [ -n "$o" ] && near "$o" "$offset0" 1
}
read -r x y w h < <(client_of "$page")
[ "$w $h" = "418 383" ] || fail "part 4's client is ${w}x$h"
offset0=$(page_offset "$page")
[ -n "$offset0" ] || fail "part 4 shows no page"
# A drag: many steps in quick succession, then one big step.
for step in $(seq 0 10 180); do
    wmctrl -i -r "$page" -e "0,-1,-1,$(( 418 + step )),$(( 383 + step * 2 / 3 ))"
done
wait_for filled "$page" 598 503 || fail "after a drag: client $(client_of "$page"), corner $(pixel $(( x + 594 )) $(( y + 499 )))"
wait_for centred_page "$page" || fail "page not centred after a drag: $(page_offset "$page") vs $offset0"
wmctrl -i -r "$page" -e 0,-1,-1,640,520
wait_for filled "$page" 640 520 || fail "after a resize to 640x520: client $(client_of "$page")"
wait_for centred_page "$page" || fail "page not centred at 640x520"
import -window root "${BOOK_E2E_SHOTS:-$work}/resized-$BOOK_E2E_WM_NAME.png"

# Maximised by the window manager (where it offers that), the page window
# is filled to its new client.
if wmctrl -i -r "$page" -b add,maximized_vert,maximized_horz && wait_for is_maximised "$page" 2>/dev/null; then
    read -r x y w h < <(client_of "$page")
    wait_for filled "$page" "$w" "$h" || fail "maximised part 4 not filled: client $x $y $w $h"
    wmctrl -i -r "$page" -b remove,maximized_vert,maximized_horz
    wait_for filled "$page" 640 520 || fail "part 4 not back at 640x520: client $(client_of "$page")"
fi

# Minimised by the window manager where it allows that, brought back by
# whatever shows the window; where it refuses, the window stays.
minimised() { has_state "$1" HIDDEN; }
shown() { ! has_state "$1" HIDDEN && xwininfo -id "$1" | grep -q IsViewable; }
minimise() {
    xdotool windowminimize "$1"
    wait_for minimised "$1" >/dev/null 2>&1 || shown "$1" || fail "$(name_of "$1") neither minimised nor shown"
}
minimise "$page"
read -r qx qy qw qh < <(client_of "$palette")
xdotool mousemove --sync $(( qx + 30 )) $(( qy + 39 + 12 )) click 1
wait_for shown "$page" || fail "a palette choice left part 4 minimised"
minimise "$page"
keys "$palette" ctrl+F4
wait_for shown "$page" || fail "Ctrl+F4 left part 4 minimised"
keys "$page" F3
player=$(find_window "$pid" '    연   주   하   기') || fail "no player"
minimise "$player"
keys "$page" F3
wait_for shown "$player" || fail "F3 left the player minimised"
keys "$player" F1
help=$(find_window "$pid" '.......') || fail "no help window"
minimise "$help"
keys "$page" F1
wait_for shown "$help" || fail "F1 left the help window minimised"
kill -0 "$pid" || fail "the book ended"
echo "1 passed, 0 failed"
