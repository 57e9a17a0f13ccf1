#!/usr/bin/env bash
# The menu's shortcuts do nothing while a modal dialog is open, also while
# one of the dialog's pop-ups has the keyboard: the open dialog's completion
# list and the menu of the printer setup's file name. Judged from the X server
# (no second dialog, no part's page, no about window) and the print server
# (no job).
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
unset PRINTER LPDEST
SETUP="Print Setup"
PART2=".."

jobs_so_far() { timeout 5 lpstat -W all -o 2>/dev/null | wc -l; }
shown() { windows_of "$pid" | wc -l; }
# Exactly these windows of the book are shown (ids in any order).
only_shown() {
    [ "$(windows_of "$pid")" = "$(printf '%d\n' "$@" | sort)" ]
}
no_job() { [ "$(jobs_so_far)" -eq "$jobs" ]; }
# The keys that open part 2, the printer setup, print and show the about
# window, each pressed while the pop-up is open.
refused() {
    local where=$1
    shift
    local before
    before=$(shown)
    xdotool key ctrl+F2 ctrl+s ctrl+p F2
    xdotool keyup ctrl 2>/dev/null || true
    # What a shortcut opens is mapped within tens of milliseconds.
    holds 1.5 test "$(shown)" -eq "$before" ||
        fail "$where: the shortcuts opened windows: $(for w in $(windows_of "$pid"); do printf '[%s] ' "$(name_of "$w")"; done)"
    visible_named "$pid" "$PART2" >/dev/null && fail "$where: Ctrl+F2 opened part 2"
    [ "$(for w in $(windows_of "$pid"); do name_of "$w"; done | grep -cx "$SETUP")" -le 1 ] ||
        fail "$where: Ctrl+S opened a second printer setup"
    [ -z "$(visible_named "$pid" "$ABOUT_CAPTION")" ] || fail "$where: F2 showed the about window"
    holds 1 no_job || fail "$where: Ctrl+P printed"
    return 0
}

start_book "$bin"
jobs=$(jobs_so_far)

# The open dialog, its file name's completion list open.
keys "$main" F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
wait_for is_active "$player" || xdotool windowactivate --sync "$player"
before=$(windows_of "$pid")
xdotool key Return
dialog=$(new_window "$pid" "$before") || fail "Enter in the player opened no dialog"
wait_for is_active "$dialog" || fail "the open dialog does not have the keyboard"
before=$(windows_of "$pid")
xdotool type --delay 20 "$work/rov"
new_window -t 5 "$pid" "$before" >/dev/null || fail "typing a name's start showed no completion list"
refused "the open dialog's completion list"
xdotool key Escape
# The list goes first, then the dialog.
wait_for only_shown "$main" "$player" "$dialog" || xdotool key Escape
wait_for only_shown "$main" "$player" "$dialog" || fail "the completion list stayed"
xdotool key Escape
wait_gone_id "$dialog" || fail "the open dialog stayed"

# The printer setup, the menu of its file name's field open (its printers
# and papers are lists, which drop nothing down).
keys "$main" ctrl+s
setup=$(find_window "$pid" "$SETUP") || fail "Ctrl+S showed no printer setup"
wait_for is_active "$setup" || xdotool windowactivate --sync "$setup"
before=$(windows_of "$pid")
# The field takes keys once printing to a file, the list's last entry, is
# chosen.
xdotool key alt+n End alt+f
xdotool keyup alt 2>/dev/null || true
xdotool key Menu
new_window -t 5 "$pid" "$before" >/dev/null || fail "the Menu key in the file name's field opened no menu"
refused "the printer setup's file name menu"
xdotool key Escape
wait_for only_shown "$main" "$player" "$setup" || fail "the file name's menu stayed"
xdotool key Escape
wait_gone_id "$setup" || fail "the printer setup stayed"

# With no dialog the same keys act again.
keys "$main" ctrl+F2
find_window "$pid" "$PART2" >/dev/null || fail "Ctrl+F2 with no dialog open showed no part 2"
echo "no shortcut acted through a pop-up of a modal dialog"
