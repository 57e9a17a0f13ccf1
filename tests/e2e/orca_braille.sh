#!/usr/bin/env bash
# What a deafblind or blind reader is given beyond the keys' own speech:
# Orca's braille line (from its debug log) carries the poem, the dedication
# and an error box's message; flat review of a page window names the page on
# view; the player's status lines tell what it did and its buttons say
# whether they can be pressed. Judged from what Orca says and brailles;
# the expected words come from the book's texts (content/texts.txt) and the
# player's status texts. Prints what Orca said and brailled at each step.
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
source "$here/orca_lib.sh"
texts=$here/../../content/texts.txt
on_exit() {
    [ -z "${BOOK_E2E_KEEP:-}" ] || [ -z "${work:-}" ] || cp "$work/out.log" "$orca_dir/book.log" || true
    stop_book
    stop_orca
    [ -n "${BOOK_E2E_KEEP:-}" ] || rm -rf "$orca_dir"
}
trap on_exit EXIT
orca_dir=$(mktemp -d)
[ -n "${BOOK_E2E_KEEP:-}" ] && echo "Orca's files: $orca_dir"
start_orca "$orca_dir" || fail "Orca did not start (see $orca_dir)"

failures=0
step() {
    [ -n "${step_name:-}" ] && report
    step_name=$1
    step_start=$(wc -l <"$orca_dir/speech.txt")
    step_braille=$(braille_lines | wc -l)
    mark
    braille_mark
}
report() {
    echo "--- heard at \"$step_name\":"
    tail -n +"$((step_start + 1))" "$orca_dir/speech.txt" | sed 's/^/    /'
    echo "--- brailled at \"$step_name\":"
    braille_lines | tail -n +"$((step_braille + 1))" | sed 's/^/    /'
}
miss() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect() {
    local t=15
    if [ "$1" = -t ]; then
        t=$2
        shift 2
    fi
    if wait_said -t "$t" "$1"; then echo "ok: $2"; else miss "$2 (no utterance matching: $1)"; fi
}
brailled() { if wait_brailled "$1"; then echo "ok: $2"; else miss "$2 (no braille line matching: $1)"; fi; }
refuse() {
    if since_mark | grep -qE -- "$1"; then
        miss "$2 (heard: $(since_mark | grep -E -- "$1" | head -1))"
    else
        echo "ok: $2"
    fi
}
# The first line of a page's verses, and its last, in the texts file.
first_verse() { awk -v p="[$1]" '$0 == p {getline; print; exit}' "$texts"; }
last_verse() {
    awk -v p="[$1]" '$0 == p {on = 1; next} on && /^\[/ {exit} on && NF {last = $0} END {print last}' "$texts"
}
press() {
    xdotool key "$@"
    xdotool keyup ctrl shift alt 2>/dev/null || true
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
# No print server: printing ends in the error box.
export CUPS_SERVER=/nonexistent/cups.sock
step start
start_book "$bin"
expect '별무리 정원' "the book's name"

step dedication
press Tab
wait_said '펼쳐보기' || miss "the cover's button \"펼쳐보기\" not heard"
mark
braille_mark
press Return
find_window "$pid" '......' >/dev/null || fail "no dedication window"
expect '들꽃마루모든걸음위에드립니다' "the dedication's words heard"
brailled '들꽃마루' "the dedication's words on the braille line"

# The palette's entries braille their page while it is on view, and say
# the entry's name once. Flat review of the page window, looked at before,
# names the page chosen since.
step page
press Escape
wait_said '사랑의기술1' || miss "part 1's palette not heard"
page=$(find_window "$pid" '.') || fail "no part 1 page window"
palette=$(find_window "$pid" '      1  부') || fail "no part 1 palette"
timeout 5 xdotool windowactivate --sync "$page" 2>/dev/null || true
wait_said -t 5 '1부 사랑의 기술 frame' || true
press KP_8
wait_said -t 5 '1부 사랑의 기술, ' || true
timeout 5 xdotool windowactivate --sync "$palette" 2>/dev/null || true
wait_said -t 5 'radio button' || true
mark
braille_mark
press Down
expect "$(last_verse part1-03.bmp)" "Down: \"사랑의기술2\" heard to its last verse"
brailled "$(first_verse part1-03.bmp)" "Down: its first verse brailled"
brailled "$(last_verse part1-03.bmp)" "Down: its last verse brailled"
heard=$(since_mark | grep -o '사랑의기술2' | wc -l)
[ "$heard" = 1 ] && echo "ok: the entry's name said once" ||
    miss "the entry's name said $heard times on Down"

step "flat review"
timeout 5 xdotool windowactivate --sync "$page" 2>/dev/null || true
wait_said -t 5 'frame' || true
mark
press KP_8
expect '사랑의기술2' "flat review of the page window: the page chosen"
refuse '표지|사랑의기술1' "flat review names no page that is not on view"
timeout 5 xdotool windowactivate --sync "$palette" 2>/dev/null || true

# A section's arrival says the section once for the window and once in
# the cover's words.
step "section"
press ctrl+F2
expect '제 2 부 +절망 +학습' "part 2 at its cover, \"제 2 부 절망 학습\""
brailled '제 2 부 절망 학습' "the cover's words on the braille line"
heard=$(since_mark | grep -c '절망 학습')
[ "$heard" -le 2 ] && echo "ok: the section named $heard times" ||
    miss "the section named $heard times on its arrival"
palette=$(find_window "$pid" '   2 부') || fail "no part 2 palette"
timeout 5 xdotool windowactivate --sync "$palette" 2>/dev/null || true
wait_said -t 5 '2 부' || true

# A page that comes on view by a command, not by a palette entry: the
# afterword, brailled by its picture.
step afterword
press ctrl+d
expect "$(first_verse letters-14.bmp)" "the afterword heard"
brailled "$(first_verse letters-14.bmp)" "the afterword's first verse brailled"
brailled "$(last_verse letters-14.bmp)" "the afterword's last verse brailled"
palette=$(find_window "$pid" '   편지/낙서') || fail "no letters palette"
timeout 5 xdotool windowactivate --sync "$palette" 2>/dev/null || true
wait_said -t 5 'radio button' || true

# The error box brailles its message with the keyboard on its button.
step "error box"
press ctrl+p
# The print system's own message when it has no printer to offer.
message='There is no default printer currently selected'
expect 'OK push button' "the error box heard"
heard=$(since_mark | grep -o "$message" | wc -l)
[ "$heard" = 1 ] && echo "ok: its message said once" || miss "the error box's message said $heard times"
brailled "$message.*alert OK push button" "the error box's message on the braille line"
press Return

# The player: its buttons say when they cannot be pressed; Play is heard
# and brailled through the status lines.
step player
sox -n -r 22050 -c 1 -b 16 "$work/tune.wav" synth 1 sine 440 vol 0.5 2>/dev/null || fail "no sox"
press F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "no player"
wait_for is_active "$player" || timeout 5 xdotool windowactivate --sync "$player" || true
expect '새로열기' "the player, at \"새로열기\""
mark
open_in_player "$work/tune.wav"
wait_said -t 5 '새로열기' || true
mark
braille_mark
press_player_button 0
expect '연주중입니다' "Play: the play-state line heard"
brailled '연주중입니다' "Play: the play-state line brailled"
expect -t 10 '연결이 되었습니다' "the end of the tune: the connection line heard"
# Flat review of the player, line by line: the status lines are there, and
# the buttons that cannot be pressed now (at the end: pause and stop) say so.
mark
press KP_8
said_more() { [ "$(wc -l <"$orca_dir/speech.txt")" -gt "$1" ]; }
# Up to the top line, then down to the bottom.
for key in KP_7 KP_7 KP_7 KP_7 KP_9 KP_9 KP_9 KP_9 KP_9; do
    before=$(wc -l <"$orca_dir/speech.txt")
    press $key
    wait_for -t 5 said_more "$before" || true
done
expect '연주중입니다' "flat review: the play-state line"
expect '연결이 되었습니다' "flat review: the connection line"
expect '일시 정지, 누를 수 없음' "flat review: pause cannot be pressed"
refuse '(^|[ ,])재생, 누를 수 없음' "flat review: play can be pressed"
report

[ "$failures" = 0 ] || fail "$failures of the reader's steps not given as they should be"
echo "1 passed, 0 failed"
