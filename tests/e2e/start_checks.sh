#!/usr/bin/env bash
# What the book says at start-up about a machine it cannot show itself on:
# an 8-bit screen ends it with a word on stderr, and with no font that
# covers Hangul an error box says so (in English and Korean) before the book
# opens anyway.
bin=$1
unset BOOK_E2E_WM
source "$(dirname "$0")/lib.sh"

files=$(mktemp -d)
pid=""
trap 'xdotool keyup Return 2>/dev/null || true
      [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true
      stop_x; rm -rf "$files"' EXIT

# ------------------------------------------------------------ an 8-bit screen
X_DEPTH=8 start_x "$files/x8" openbox || fail "no 8-bit X server"
export DISPLAY=$X_DISPLAY
status=0
(cd "$files" && timeout 20 "$bin" >"$files/eight.log" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "on an 8-bit screen the program ended with status $status: $(head -3 "$files/eight.log")"
grep -q "^The screen shows only 8-bit colour" "$files/eight.log" ||
    fail "on an 8-bit screen it said: $(head -3 "$files/eight.log")"
[ "$(wc -l <"$files/eight.log")" -le 3 ] || fail "on an 8-bit screen it wrote $(wc -l <"$files/eight.log") lines"
stop_x

# ------------------------------------------------------------ no Hangul font
start_x "$files/x24" openbox || fail "no X server"
export DISPLAY=$X_DISPLAY
mkdir "$files/fc-cache"
cat >"$files/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$files/fc-cache</cachedir>
</fontconfig>
CONF
(cd "$files" && FONTCONFIG_FILE="$files/fonts.conf" exec "$bin" >"$files/fonts.log" 2>&1) &
pid=$!
box=$(new_window "$pid" "") || fail "no error box without a Hangul font"
grep -q "^No installed font can show Korean text" "$files/fonts.log" ||
    fail "without a Hangul font it said: $(head -3 "$files/fonts.log")"
grep -q "한글을 보여 줄 글꼴이 없어" "$files/fonts.log" || fail "the Korean half of the message is missing"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
main=$(find_window "$pid" "$MAIN_CAPTION") || fail "the book did not open after the box"
kill -0 "$pid" || fail "the book ended after the box"
echo "1 passed, 0 failed"
