#!/usr/bin/env bash
# The printer-setup dialog and the print commands heard through a real
# screen reader: Orca, its speech caught in a file, while the reader uses
# the keyboard only, against a print server of the test's own with two
# queues. The printer and paper chosen are said as they change, a failed
# OK's error is said, and so is a page printed and a print that failed.
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
source "$here/orca_lib.sh"
source "$here/../../scripts/services/cups.sh"

spool=$(mktemp -d /tmp/byeolmuri-orca-setup.XXXXXX)
chmod 711 "$spool"
orca_dir=$(mktemp -d)
on_exit() {
    stop_book
    stop_orca
    stop_cups || true
    rm -rf "$spool"
    [ -n "${BOOK_E2E_KEEP:-}" ] && echo "Orca's files: $orca_dir" || rm -rf "$orca_dir"
}
trap on_exit EXIT
unset PRINTER LPDEST
start_cups "$spool" || fail "no print server"
timeout 10 lpadmin -p Second -E -v "file://$spool/Second.pdf" -P "$CUPS_PPD" -o PageSize=A4 ||
    fail "no queue Second"
start_orca "$orca_dir" || fail "Orca did not start (see $orca_dir)"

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
failures=0
expect() {
    if wait_said "$1"; then
        echo "ok: $2"
    else
        echo "FAIL: $2 (no utterance matching: $1)" >&2
        failures=$((failures + 1))
    fi
}
press() {
    xdotool key "$@"
    xdotool keyup ctrl shift alt 2>/dev/null || true
}
# True once Orca has said nothing new for a second (up to 20 s).
settled() {
    local end=$((SECONDS + 20)) lines quiet=0
    lines=$(wc -l <"$orca_dir/speech.txt")
    while [ $SECONDS -lt $end ] && [ $quiet -lt 10 ]; do
        sleep 0.1
        if [ "$(wc -l <"$orca_dir/speech.txt")" = "$lines" ]; then
            quiet=$((quiet + 1))
        else
            lines=$(wc -l <"$orca_dir/speech.txt") quiet=0
        fi
    done
}
# The entry a list of the setup dialog has chosen, as the accessibility bus
# says: the printers' ($1 = 1) or the papers' (2).
chosen() {
    /usr/bin/python3 "$here/accessible_words.py" "$pid" "Print Setup" | sed -n 's/^selected|//p' |
        sed -n "${1}p"
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
start_book "$bin"
wait_said '별무리 정원' || fail "Orca never spoke of the book"

step "Ctrl+S"
keys "$main" ctrl+s
setup=$(find_window "$pid" "Print Setup") || fail "no setup dialog"
expect 'Print Setup' "the dialog's name"
expect 'BookPDF' "the printer chosen, \"BookPDF\""

step "Down on the printers"
press Down
expect 'Second' "the printer chosen now, \"Second\""

step "Tab to the papers, Down"
press Tab Tab
expect 'A4' "the paper chosen, \"A4\""
mark
press Down
paper=$(chosen 2)
[ -n "$paper" ] && [ "$paper" != A4 ] || fail "Down chose no other paper (\"$paper\")"
expect "$paper" "the paper chosen now, \"$paper\""

step "OK with a file that cannot be written"
press shift+Tab shift+Tab
press End
press Tab
xdotool type --delay 5 /nonexistent-folder/page.pdf
# Orca echoes each key as it goes, behind the keys, and a later echo cuts
# off what it was saying: the box's words come once it has caught up.
settled
press Return
expect 'The file cannot be written' "the error of the file"

step "Cancel, Ctrl+P"
# The error box and the dialog share the dialog's name.
one_setup_window() {
    local w n=0
    for w in $(windows_of "$pid"); do [ "$(name_of "$w")" = "Print Setup" ] && n=$((n + 1)); done
    [ "$n" -le 1 ]
}
press Return
wait_for one_setup_window || fail "the error box of the file stays"
press Escape
wait_gone "$pid" "Print Setup" || fail "the setup dialog stays"
keys "$main" ctrl+p
expect 'The page was sent to the printer BookPDF' "the page printed"

step "Ctrl+P on a queue that turns jobs away"
timeout 10 cupsreject BookPDF
keys "$main" ctrl+p
expect 'not accepting jobs' "the print that failed"
step end

echo "$(( 8 - failures )) passed, $failures failed"
[ "$failures" = 0 ]
