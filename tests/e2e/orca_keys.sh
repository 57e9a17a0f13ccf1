#!/usr/bin/env bash
# Where the keyboard is, heard through Orca, while the cover is covered:
# whatever window closes and whichever command brings a section up, the
# keyboard is on a window of the book the reader can see, and Orca says so.
# Keys and Orca's own commands only (where-am-I: KP_Enter). Prints what Orca
# said at each step.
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
    mark
}
report() {
    echo "--- heard at \"$step_name\":"
    tail -n +"$((step_start + 1))" "$orca_dir/speech.txt" | sed 's/^/    /'
}
miss() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect() { if wait_said "$1"; then echo "ok: $2"; else miss "$2 (no utterance matching: $1)"; fi; }
refuse() {
    if since_mark | grep -qE -- "$1"; then
        miss "$2 (heard: $(since_mark | grep -E -- "$1" | head -1))"
    else
        echo "ok: $2"
    fi
}
first_verse() { awk -v p="[$1]" '$0 == p {getline; print; exit}' "$texts"; }
press() {
    xdotool key "$@"
    xdotool keyup ctrl shift alt 2>/dev/null || true
}
alive() { kill -0 "$pid" 2>/dev/null; }
# What names a control of the covered cover, which no one can see.
covered='펼쳐보기|꽂아 두기|타이틀 곡|rovtak'
part1_entries='사랑의기술|서 +시|나는 네게|사랑에게'
letters_entries='편 +지|낙 +서|후 +기'
contents_buttons='([1-4] +부|자 +서|편지/낙서|후 +기) push button'

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
step start
start_book "$bin"
expect '별무리 정원' "the book's name"
press Tab
expect '펼쳐보기' "the cover's button"
mark
press Return
find_window "$pid" '......' >/dev/null || fail "no dedication window"
expect '들꽃마루모든걸음위에드립니다' "the dedication"
mark
press Escape
expect '사랑의기술1' "part 1's palette"

# A small window closed with the window manager's key: the keyboard goes
# to a window the reader can see (the palette; metacity may give it to the
# contents window), never to the cover under the grey panel, where Space
# would put the book away.
closed_then_space() {
    local key=$1 caption=$2 words=$3 what=$4 chosen=${5:-}
    step "$what, Alt+F4"
    press "$key"
    find_window "$pid" "$caption" >/dev/null || fail "no $what window"
    expect "$words" "the $what window's words"
    mark
    press alt+F4
    wait_gone "$pid" "$caption" || fail "the $what window did not close"
    expect "$part1_entries|$contents_buttons" "a control one can see has the keyboard, after the $what window"
    refuse "$covered" "no covered control after the $what window"
    step "$what closed, where am I"
    press KP_Enter
    expect "$part1_entries|$contents_buttons" "where-am-I: a control one can see"
    refuse "$covered" "where-am-I: no covered control"
    step "$what closed, Space"
    press space
    # The entry Space chose the first time is checked already: Space on it
    # does nothing, as a click does.
    [ -n "$chosen" ] || expect "$(first_verse part1-02.bmp)" "Space chooses on the palette, and its page is heard"
    refuse "$covered" "Space: no covered control"
    holds 1 alive || { miss "the book ended on Space after the $what window"; pid=""; exit 1; }
}
closed_then_space F1 '.......' 'Ctrl.*F1' help
closed_then_space F2 "$(printf '@%.0s' $(seq 60))" '누구나 자유롭게' about chosen

# The first entry of a palette a part command brings up is heard, and
# Space and Home choose it; where-am-I names it, not the cover.
first_entry() {
    local key=$1 palette=$2 first=$3 verse=$4 what=$5
    step "$what: $key"
    press "$key"
    find_window "$pid" "$palette" >/dev/null || fail "no palette for $what"
    expect "$first" "$what: the first entry"
    step "$what: where am I"
    press KP_Enter
    expect "$first" "where-am-I after $what: the first entry"
    refuse '표지|image|picture' "where-am-I after $what: not the cover"
    step "$what: Space"
    press space
    expect "$verse" "$what: Space shows and says the first entry's page"
}
first_entry ctrl+F2 '   2 부' '서 +시' "$(first_verse part2-01.bmp)" "part 2"
first_entry ctrl+F3 '      3  부' '서 +시' "$(first_verse part3-01.bmp)" "part 3"
step "part 4: Ctrl+F4, Home"
press ctrl+F4
find_window "$pid" '      4  부' >/dev/null || fail "no palette for part 4"
expect '서 +시' "part 4: the first entry"
mark
press Home
expect "$(first_verse part4-01.bmp)" "part 4: Home shows and says the first entry's page"
first_entry ctrl+b '   편지/낙서' '편 +지 1' "$(first_verse letters-01.bmp)" "the scribbles"

# A menu command for the section on screen: once the menu has gone, the
# keyboard is on that section's palette.
menu_command() {
    local downs=$1 item=$2 entries=$3
    step "menu: $item, Down"
    press alt+q
    expect '1부 사랑의 기술' "the contents menu"
    for _ in $(seq "$downs"); do press Down; done
    [ "$downs" = 0 ] || expect "$item" "the menu item \"$item\""
    press Return
    sleep 0.5
    mark
    press Down
    expect "$entries" "Down after \"$item\": a palette entry"
    refuse "$covered" "Down after \"$item\": no covered control"
}
menu_command 6 '편 *지' "$letters_entries"
menu_command 7 '후 *기' "$letters_entries"
press ctrl+F1
wait_said '사랑의기술|서 +시' || true
menu_command 0 '1부' "$part1_entries"

# The preface: the letters page has nothing to take the keyboard.
step "preface, Down"
press ctrl+a
expect "$(first_verse letters-00.bmp)" "the preface's words"
mark
press Down
expect "$letters_entries|차 ?례|[1-4] +부|자 +서" "Down after the preface"
refuse "$covered" "Down after the preface: no covered control"

# A key from any of the book's windows takes the keyboard to the contents
# window, and from there back to the palette.
step "F6"
press ctrl+F2
expect '서 +시' "part 2's palette"
mark
press F6
expect '차 ?례' "F6: the contents window"
mark
press F6
expect '서 +시|절망 학습' "F6 again: back on the palette"
refuse "$covered" "F6: no covered control"

step quit
press ctrl+x
expect '끝내시려면 꽂아두기를 누르세요' "the goodbye"
report
[ "$failures" = 0 ] || fail "$failures of the reader's steps not heard as they should be"
echo "1 passed, 0 failed"
