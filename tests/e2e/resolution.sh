#!/usr/bin/env bash
# The book on a screen of $2 pixels per inch (Xft.dpi: 96, 120 or 192), as
# the reader's desktop sets it: the main window's client area, part 1's page
# window, a palette and the about window at the sizes the layouts give at
# that resolution, and a page picture on the screen pixel for pixel as it is
# stored (each pixel a 2 x 2 block at 192, where everything is doubled).
# BOOK_E2E_PICTURES is the folder of the generated pictures.
bin=$1 dpi=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'stop_book; kill "$bus" 2>/dev/null || true' EXIT
wait_for dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "no accessibility bus"

# Client sizes, written out from the layouts: the main window (designed at
# 120 / 16), part 1's page window (120 / 16), a palette (96 / 13), the about
# window (120 / 16); at 96 the 120-ppi layouts shrink by 13/16, the 96-ppi
# ones stay, at 120 the 96-ppi ones grow by 16/13, at 192 everything is as
# at 96, doubled. k is the picture's enlargement.
case $dpi in
    96) main_size="527 375" page_size="418 383" palette_size="104 373" about_size="383 147" k=1 ;;
    120) main_size="648 461" page_size="514 471" palette_size="128 459" about_size="471 181" k=1 ;;
    192) main_size="1054 750" page_size="836 766" palette_size="208 746" about_size="766 294" k=2 ;;
    *) fail "no sizes for $dpi dpi" ;;
esac
# The layouts' places in the reader's pixels: " 펼쳐보기" at (525, 123) on
# the main window's face at 120 and part 1's palette's fourth entry
# ("사랑의기술3", part1-04.bmp) at (30, 99) at 96.
at() { echo $(( ($1 * $2 + $3 / 2) / $3 )); }
case $dpi in
    96) open_x=$(at 525 13 16) open_y=$(at 123 13 16) entry_x=30 entry_y=99 ;;
    120) open_x=525 open_y=123 entry_x=$(at 30 16 13) entry_y=$(at 99 16 13) ;;
    192) open_x=$(at 525 26 16) open_y=$(at 123 26 16) entry_x=60 entry_y=198 ;;
esac

echo "Xft.dpi: $dpi" | xrdb -merge || fail "no xrdb"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
start_book "$bin"

size_is() {
    local what=$1 w=$2 h=$3 want=$4
    [ "$w $h" = "$want" ] || miss "$what at $dpi dpi is ${w}x$h, not ${want/ /x}"
}

check_begin "the main window's client area"
read -r mx my mw mh < <(client_of "$main")
# The menu bar lies in the window's client, above the book's client area.
# (The window's name as it is heard: a pause where the dash is.)
# The toolkit gives the accessibility bus its own pixels, k screen pixels
# each: the bar's height is measured against the window's width there.
bar=$(/usr/bin/python3 "$here/accessible_words.py" --extents "$pid" "별무리 정원, 버슬 시집" |
    awk -F'|' -v mw="$mw" '$1 == "frame" {split($3, f, " ")}
        $1 == "menu bar" {split($3, e, " "); print int(e[4] * mw / f[3] + 0.5); exit}') || true
[ -n "$bar" ] || miss "no menu bar on the accessibility bus"
size_is "the main window's client area" "$mw" $(( mh - ${bar:-0} )) "$main_size"
check_end

check_begin "the about window"
keys "$main" F2
if about=$(find_window "$pid" "$ABOUT_CAPTION"); then
    read -r _ _ aw ah < <(client_of "$about")
    size_is "the about window" "$aw" "$ah" "$about_size"
    wmctrl -i -c "$about"
    wait_gone_id "$about" || miss "the about window stays"
else
    miss "F2 showed no about window"
fi
check_end

check_begin "part 1's page window and its palette"
wait_for buttons_bare "$main" || true
xdotool mousemove --sync $(( mx + open_x )) $(( my + bar + open_y )) click 1
find_open_book
read -r px py pw ph < <(client_of "$page")
size_is "part 1's page window" "$pw" "$ph" "$page_size"
# Docked as tall as the page window: its width is the layout's.
read -r qx qy qw qh < <(client_of "$palette")
size_is "part 1's palette" "$qw" "${palette_size#* }" "$palette_size"
check_end

check_begin "a page picture pixel for pixel"
xdotool key --window "$dedication" Escape
wait_gone "$pid" '......' || miss "the dedication stays"
xdotool mousemove --sync $(( qx + entry_x )) $(( qy + entry_y )) click 1
# The picture is centred in the image area (the client less the panel's
# one-pixel bevel), in the toolkit's pixels, k of the screen's each; a
# picture larger than the area loses its margins.
picture="$BOOK_E2E_PICTURES/part1-04.bmp"
read -r bw bh < <(identify -format '%w %h\n' "$picture")
aw=$(( pw / k - 2 )) ah=$(( ph / k - 2 ))
ox=$(( (aw - bw) / 2 )) oy=$(( (ah - bh) / 2 ))
if [ $ox -lt 0 ]; then sx=$(( -ox )) vw=$aw cx=1; else sx=0 vw=$bw cx=$(( 1 + ox )); fi
if [ $oy -lt 0 ]; then sy=$(( -oy )) vh=$ah cy=1; else sy=0 vh=$bh cy=$(( 1 + oy )); fi
convert "$picture" -crop "${vw}x$vh+$sx+$sy" +repage -sample "$(( 100 * k ))%" "$work/stored.png"
differing() {
    import -window "$page" "$work/shown.png" 2>/dev/null &&
        convert "$work/shown.png" -crop "$(( k * vw ))x$(( k * vh ))+$(( k * cx ))+$(( k * cy ))" +repage \
            "$work/shown-page.png" &&
        compare -metric AE "$work/stored.png" "$work/shown-page.png" null: 2>&1
}
same() { [ "$(differing)" = 0 ]; }
wait_for same || miss "$(differing) of $(( k * vw * k * vh )) pixels of part1-04.bmp differ on the screen at $dpi dpi"
check_end
check_tally
