# Helpers for the end-to-end tests: the real program under X with a window
# manager, driven with xdotool and checked with xwininfo. Sourced.
set -euo pipefail
: "${BOOK_TEST_DISPLAY:?scripts/test starts the X server}"
export DISPLAY=$BOOK_TEST_DISPLAY

fail() { echo "FAIL: $*" >&2; exit 1; }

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

# "x y w h" of a client window's frame (its parent under the window manager).
frame_of() {
    local frame root
    root=$(xwininfo -root | awk '/Window id/{print $4}')
    # A window is framed a moment after it is mapped.
    for _ in $(seq 100); do
        frame=$(xwininfo -tree -id "$1" | awk '/Parent window id/{print $4}')
        [ "$frame" != "$root" ] && break
        sleep 0.02
    done
    xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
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
