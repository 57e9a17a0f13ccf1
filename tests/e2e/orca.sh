#!/usr/bin/env bash
# A blind reader's walk through the book with a real screen reader: Orca,
# its speech caught in a file, hears the book under X with a window manager
# while the reader uses the keyboard only. Each step is judged by what Orca
# says; the expected words come from the book's texts (content/texts.txt)
# and from its captions. Prints what Orca said at each step.
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
source "$here/orca_lib.sh"
texts=$here/../../content/texts.txt
# The window manager may be stopped when the test ends; the book's own log
# is kept with Orca's when BOOK_E2E_KEEP is set.
on_exit() {
    [ -z "${X_WM_PID:-}" ] || kill -CONT "$X_WM_PID" 2>/dev/null || true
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
# step NAME: what follows is heard as that step.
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
# expect PATTERN WHAT: Orca says something matching PATTERN during this step.
expect() {
    if wait_said "$1"; then
        echo "ok: $2"
    else
        echo "FAIL: $2 (no utterance matching: $1)" >&2
        failures=$((failures + 1))
    fi
}
# refuse PATTERN WHAT: nothing said during this step matches PATTERN.
refuse() {
    if since_mark | grep -qE -- "$1"; then
        echo "FAIL: $2 (heard: $(since_mark | grep -E -- "$1" | head -1))" >&2
        failures=$((failures + 1))
    else
        echo "ok: $2"
    fi
}
# The first line of a page's verses in the texts file.
first_verse() { awk -v p="[$1]" '$0 == p {getline; print; exit}' "$texts"; }
press() {
    xdotool key "$@"
    xdotool keyup ctrl shift alt 2>/dev/null || true
}
# Symbols a screen reader reads out by name: what the book gives it to say
# is written to be heard.
symbols='middle dot|em dash|en dash|left paren|right paren|colon|star|bullet|dash'

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
step start
start_book "$bin"
expect '별무리 정원' "the book's name"

# The cover's buttons: Tab to " 펼쳐보기", Enter opens the book.
step open
press Tab
expect '펼쳐보기' "the cover's button \"펼쳐보기\""
mark
press Return
dedication=$(find_window "$pid" '......') || fail "no dedication window"
expect '들꽃마루모든걸음위에드립니다' "the dedication's words"
refuse '2 부' "no word of a window the dedication covers"

# Any key puts the dedication away; the keyboard is on part 1's palette.
step palette
press Escape
expect '사랑의기술1' "part 1's palette, at its first entry"

# Each verse line is heard as a sentence: a full stop gives the pause that
# a line end does not.
step arrows
press Down
expect "$(first_verse part1-03.bmp)\\." "Down: the next entry's page, \"사랑의기술2\", a pause after each line"
mark
press Up
expect "$(first_verse part1-02.bmp)" "Up: back to \"사랑의기술1\""
mark
press End
expect "$(first_verse part1-14.bmp)" "End: the last entry's page, \"사랑에게\""
mark
press Home
expect "$(first_verse part1-01.bmp)" "Home: the first entry's page, \"서시\""

# The letters open at "낙     서 9", the afterword at "후     기"; the entry
# that has the keyboard says only what is its own. The letters open with
# the window manager stopped: the windows that come up never become active,
# and the page is told all the same, after the book's bound (1 s).
step Ctrl+C
[ -n "${X_WM_PID:-}" ] || fail "no window manager of the test's own"
kill -STOP "$X_WM_PID"
press ctrl+c
expect "$(first_verse letters-12.bmp)" "the letters at \"낙서 9\", the window manager stopped"
kill -CONT "$X_WM_PID"
letters=$(find_window "$pid" '   편지/낙서') || fail "no letters palette"
wait_for is_active "$letters" || fail "the letters palette does not have the keyboard"
mark
press ctrl+d
expect "$(first_verse letters-14.bmp)" "the afterword"
# Away to the contents window and back: Orca reads the entry that has the
# keyboard again.
contents=$(find_window "$pid" '   차      례') || fail "no contents window"
timeout 5 xdotool windowactivate --sync "$contents" 2>/dev/null || true
wait_said '차례'
mark
timeout 5 xdotool windowactivate --sync "$letters" 2>/dev/null || true
expect '편 ?지 1' "back on the letters palette's first entry, \"편지 1\""
refuse "$(first_verse letters-14.bmp)|$(first_verse letters-12.bmp)" \
    "no words of a page not its own on the entry"

step contents
timeout 5 xdotool windowactivate --sync "$contents" 2>/dev/null || true
expect '차례' "the contents window"
mark
press Tab
expect '3 부' "the contents window's \"3 부\""
mark
press Return
expect '^ *(\| )?제 3 부 +멸망을 +향한\.? *$' "part 3 at its cover, \"제 3 부 멸망을 향한\""

step help
press F1
expect 'Ctrl.*F1' "the help page's words"
mark
press KP_Enter
expect 'Ctrl.*F1' "the help page's words again"
mark
press alt+F4
wait_gone "$pid" '.......' || fail "the help window did not close"
# Orca tells of the window the keyboard goes to.
wait_said -t 3 'frame' || true
refuse '펼쳐보기|꽂아 두기' "no covered button after the help closes"

step menu
menu_start=$step_start
palette=$(find_window "$pid" '      3  부') || fail "no part 3 palette"
timeout 5 xdotool windowactivate --sync "$palette" 2>/dev/null || true
press alt+q
expect '^1부 사랑의 기술,? Ctrl\+F1\.? *$' "the contents menu opened from a palette, at its first item, with its shortcut"
# What Orca said of the window the keyboard went to after the help closed
# may come late: none of it names a covered button.
if tail -n +"$((menu_start + 1))" "$orca_dir/speech.txt" | grep -qE '펼쳐보기|꽂아 두기'; then
    echo "FAIL: a covered button named after the help closed" >&2
    failures=$((failures + 1))
fi
mark
press Escape

step close
press ctrl+x
expect '끝내시려면 꽂아두기를 누르세요' "the goodbye"

step quit
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
expect '별무리 정원' "the cover"
press alt+F4
wait_exit "$pid" || fail "the book did not end"
pid=""
report

echo "--- everything said, for symbols read out"
grep -nE -i -- "$symbols" "$orca_dir/speech.txt" && {
    echo "FAIL: symbols read out" >&2
    failures=$((failures + 1))
}
[ "$failures" = 0 ] || fail "$failures of the reader's steps not heard as they should be"
echo "1 passed, 0 failed"
