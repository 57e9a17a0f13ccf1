#!/usr/bin/env bash
# The frames the book sets are the window manager's frames from the first
# showing on: in fresh sessions the open book's page window is centred, the
# palette and contents window are level with it and exactly as tall, and the
# afterword's page window (Ctrl+D, the first window of its border style to
# show) is centred too.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
sessions=${BOOK_E2E_ROUNDS:-3}

centred() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    near "$x" $(( (sw - w) / 2 )) 1 && near "$y" $(( (sh - h) / 2 )) 1
}

for s in $(seq "$sessions"); do
    start_book "$bin"
    open_book
    find_open_book "session $s: "
    wait_for centred "$page" || fail "session $s: part 1 at $(frame_of "$page") on ${sw}x$sh"
    wait_for centred "$dedication" || fail "session $s: dedication at $(frame_of "$dedication")"
    # At 96 dpi a page window's client is 418 x 383.
    read -r x y w h < <(client_of "$page")
    [ "$w $h" = "418 383" ] || fail "session $s: part 1's client is ${w}x$h"
    read -r px py pw ph < <(frame_of "$page")
    read -r lx ly lw lh < <(frame_of "$palette")
    read -r tx ty tw th < <(frame_of "$contents")
    [ "$ly $lh" = "$py $ph" ] || fail "session $s: palette top/height $ly/$lh, part 1 $py/$ph"
    [ "$ty $th" = "$py $ph" ] || fail "session $s: contents top/height $ty/$th, part 1 $py/$ph"
    [ $(( lx + lw )) = $(( sw - 5 )) ] || fail "session $s: palette's right edge $(( lx + lw ))"
    [ "$tx" = 0 ] || fail "session $s: contents window's left edge $tx"
    stop_book

    start_book "$bin"
    keys "$main" ctrl+d
    letters=$(find_window "$pid" '.....') || fail "session $s: afterword never shown"
    wait_for centred "$letters" || fail "session $s: afterword at $(frame_of "$letters") on ${sw}x$sh"
    stop_book
done
echo "1 passed, 0 failed"
