#!/usr/bin/env bash
# A reading session with real X input: open the book (title song, part 1 at
# its cover, docked windows, dedication on top), put the dedication away with
# a key, choose pages on two palettes, open part 3 with its shortcut.
bin=$1
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'xdotool keyup ctrl shift alt F3 2>/dev/null || true; kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
# A one-second title song in the current directory is found first.
sox -n -r 22050 -c 1 -b 16 rovtak.wav synth 1.0 sine 440 vol 0.5 2>/dev/null || fail "no sox"
"$bin" >"$work/out.log" 2>&1 &
pid=$!

# True while a page window shows its cover: a patch halfway between the top
# and the middle, clear of the emblem and the caption there, is the panel's
# silver alone. A page picture covers it with something else.
shows_cover() {
    local x y w h
    read -r x y w h < <(client_of "$1")
    local cx=$(( x + w / 2 - 30 )) cy=$(( y + h / 4 - 30 ))
    [ "$(import -window root -crop 60x60+$cx+$cy -depth 8 -format '%k' info: 2>/dev/null)" = 1 ] &&
        pixel_is $(( cx + 30 )) $(( cy + 30 )) "192 192 192"
}
shows_a_page() { ! shows_cover "$1"; }

main=$(find_window "$pid" "  별무리 정원 - 버슬 시집") || fail "main window never mapped"
read -r sw sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
# Found again: the splash can carry the book's name for a moment.
wait_for only_window_shown "$pid" || fail "the splash stayed"
main=$(find_window "$pid" "  별무리 정원 - 버슬 시집")
# The curtains drop at the first one-second tick; then the button shows whole.
wait_for buttons_bare "$main" || fail "the curtains over the buttons never dropped"
read -r mx my mw mh < <(client_of "$main")
# " 펼쳐보기" is the upper of the two buttons on the right: (346..509, 37..181)
# in the client area at 96 dpi, under the menu bar (the window is taller).
menu=$(( mh - 375 ))
t0=$(date +%s%N)
xdotool mousemove --sync $(( mx + 427 )) $(( my + menu + 100 )) click 1

page=$(find_window "$pid" '.') || fail "part 1 never shown"
t1=$(date +%s%N)
elapsed=$(( (t1 - t0) / 1000000 ))
[ "$elapsed" -ge 800 ] || fail "part 1 came after ${elapsed} ms, before the song ended"
contents=$(find_window "$pid" '   차      례') || fail "no contents window"
palette=$(find_window "$pid" '      1  부') || fail "no part 1 palette"
dedication=$(find_window "$pid" '......') || fail "no dedication window"

# The window manager maximises and places a little after the requests: the
# frames are read until all are in place, then each is judged.
placed() {
    read -r fx fy fw fh < <(frame_of "$main")
    read -r px py pw ph < <(frame_of "$page")
    read -r cx cy cw ch < <(frame_of "$contents")
    read -r lx ly lw lh < <(frame_of "$palette")
    read -r dx dy dw dh < <(frame_of "$dedication")
    [ "$fw" -ge $(( sw - 2 )) ] && near "$px" $(( (sw - pw) / 2 )) 3 &&
        near "$cx" 0 2 && near "$cy" "$py" 2 && near "$ch" "$ph" 2 &&
        near $(( lx + lw )) $(( sw - 5 )) 3 && near "$ly" "$py" 2 &&
        near "$dx" $(( (sw - dw) / 2 )) 3
}
wait_for placed || true
[ "$fw" -ge $(( sw - 2 )) ] || fail "main window not maximised: ${fw}x$fh"
near "$px" $(( (sw - pw) / 2 )) 3 || fail "part 1 not centred: $px"
near "$cx" 0 2 || fail "contents window not at the left edge: $cx"
near "$cy" "$py" 2 || fail "contents window not level with part 1: $cy vs $py"
near "$ch" "$ph" 2 || fail "contents window not as tall as part 1: $ch vs $ph"
near $(( lx + lw )) $(( sw - 5 )) 3 || fail "palette not at the right edge: $lx+$lw"
near "$ly" "$py" 2 || fail "palette not level with part 1"
near "$dx" $(( (sw - dw) / 2 )) 3 || fail "dedication not centred"
# Part 1's silver backdrop at its top left, once painted.
wait_for pixel_is $(( px + 8 )) $(( py + 40 )) "192 192 192" ||
    fail "part 1 backdrop is $(pixel $(( px + 8 )) $(( py + 40 )))"
import -window root "${BOOK_E2E_SHOTS:-$work}/open-book.png"

# Any key puts the dedication away.
xdotool key --window "$dedication" Escape
wait_gone "$pid" '......' || fail "dedication still up after a key"
wait_for shows_cover "$page" || fail "part 1 not at its cover"

# "사랑의기술3", fourth row of part 1's palette (top 87, left 6).
read -r qx qy qw qh < <(client_of "$palette")
xdotool mousemove --sync $(( qx + 30 )) $(( qy + 87 + 12 )) click 1
wait_for shows_a_page "$page" || fail "part 1 still shows its cover"
import -window root "${BOOK_E2E_SHOTS:-$work}/part1-page.png"

# Part 3 with its shortcut, then its second entry.
xdotool key --window "$palette" ctrl+F3
# The focus moves while the keys are down; release them, or the X server
# keeps repeating them into every later program on this display.
xdotool keyup ctrl F3
part3=$(find_window "$pid" '...') || fail "part 3 never shown"
wait_gone "$pid" '.' || fail "part 1 still open"
palette3=$(find_window "$pid" '      3  부') || fail "no part 3 palette"
wait_for shows_cover "$part3" || fail "part 3 not at its cover"
read -r qx qy qw qh < <(client_of "$palette3")
xdotool mousemove --sync $(( qx + 30 )) $(( qy + 39 + 12 )) click 1
wait_for shows_a_page "$part3" || fail "part 3 still shows its cover"
kill -0 "$pid" || fail "the book ended"
echo "1 passed, 0 failed"
