#!/usr/bin/env bash
# A sound server of the test's own that stops answering (SIGSTOP) around the
# title song and the player, and a pipe chosen in the player: the book waits
# for the song no longer than its length and a short bound, closing the
# book ends the program at once, the player says what could not be played,
# and the book answers throughout.
bin=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/services/pulse.sh"

sound=$(mktemp -d)
files=$(mktemp -d)
trap '[ -n "$PULSE_PID" ] && kill -CONT "$PULSE_PID" 2>/dev/null
      xdotool keyup ctrl shift alt F2 F3 Return 2>/dev/null || true
      stop_book; stop_pulse; rm -rf "$sound" "$files"' EXIT
# Its runtime folder, and so its socket, inside the test's own.
unset XDG_RUNTIME_DIR
start_pulse "$sound" >/dev/null || fail "the test's own sound server did not start"

now_ms() { echo $(( ${EPOCHREALTIME/[.,]/} / 1000 )); }
# What the book may add to the song's own length while the server hangs:
# 2 s to start, 1 s past its end, and room for the covering step that
# follows on a loaded machine (a second or two).
song=3
limit_ms=$(( song * 1000 + 5000 ))

# Opens the book and waits for part 1; sets took (ms from the click). With a
# second argument the server is stopped that many seconds after the click.
open_and_time() {
    local t0 stopper=""
    wait_for buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
    # Off the button: a move to where the pointer already is would wait in
    # vain for the pointer to move.
    xdotool mousemove 0 0
    t0=$(now_ms)
    open_book
    [ -z "${2:-}" ] || { ( sleep "$2"; kill -STOP "$PULSE_PID" ) & stopper=$!; }
    find_window "$pid" '.' >/dev/null || fail "$1: part 1 never shown"
    took=$(( $(now_ms) - t0 ))
    [ -z "$stopper" ] || wait "$stopper"
}

# Closing the main window ends the program within a second, with status 0.
close_and_time() {
    local t0 status=0
    t0=$(now_ms)
    wmctrl -i -c "$main"
    wait_exit "$pid" 20 || fail "$1: the program still runs a second after its main window was closed"
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "$1: the program ended with status $status"
    echo "  $1: ended $(( $(now_ms) - t0 )) ms after the close"
}

# ------------------------------------------------------------ before the song
BOOK_E2E_SONG=$song start_book "$bin"
kill -STOP "$PULSE_PID"
open_and_time "server stopped before the song"
echo "  server stopped before the song: part 1 after $took ms"
[ "$took" -le "$limit_ms" ] || fail "the song held the book $took ms (limit $limit_ms)"
book_answers_f2 "server stopped"
close_and_time "server stopped"
rm -rf "$work"
kill -CONT "$PULSE_PID"

# ------------------------------------------------------------ during the song
BOOK_E2E_SONG=$song start_book "$bin"
open_and_time "server stopped during the song" 1
echo "  server stopped during the song: part 1 after $took ms"
[ "$took" -le "$limit_ms" ] || fail "the song held the book $took ms (limit $limit_ms)"
kill -CONT "$PULSE_PID"
close_and_time "song cut short"
rm -rf "$work"

# ------------------------------------------------------------ the player
sox -n -r 22050 -c 1 -b 16 "$files/four.wav" synth 4 sine 440 vol 0.5 2>/dev/null || fail "no sox"
sox -n -r 22050 -c 1 -b 16 "$files/two.wav" synth 2 sine 440 vol 0.5 2>/dev/null || fail "no sox"
mkfifo "$files/pipe.wav"
start_book "$bin"
keys "$main" F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
# A tool window is not given the keyboard when it shows: the reader clicks it.
xdotool windowactivate --sync "$player"

# Dismisses the error box that comes up within $1 s and checks its text,
# which the program also writes on stderr, against $2.
error_box() {
    local box
    box=$(new_window -t "$1" "$pid" "$(echo "$main"; echo "$player")") ||
        fail "no error box within $1 s for: $2"
    for _ in $(seq 40); do grep -qxF "$2" "$work/out.log" && break; sleep 0.05; done
    grep -qxF "$2" "$work/out.log" || fail "error text: $(cat "$work/out.log")"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_gone_id "$box" || fail "the error box stayed"
}

# A pipe that nobody writes to: refused at once.
open_in_player "$files/pipe.wav"
error_box 3 "File \"$files/pipe.wav\" is not a regular file."
book_answers_f2 "the pipe"

# The server stops while a file plays, then the reader opens another.
xdotool windowactivate --sync "$player"
open_in_player "$files/four.wav"
press_player_button 0
sleep 0.5
kill -STOP "$PULSE_PID"
xdotool windowactivate --sync "$player"
t0=$(now_ms)
open_in_player "$files/two.wav"
error_box 6 "The media device does not answer."
echo "  player, server stopped: error box gone after $(( $(now_ms) - t0 )) ms"
book_answers_f2 "the server stopped under the player"

# The server stalls under a play and comes back: the file stays open, Play
# can be pressed again and plays it. Judged by the Play button's glyph:
# green while it can be pressed, grey while the file plays.
play_glyph() {
    local px py pw ph
    read -r px py pw ph < <(client_of "$player")
    pixel $(( px + $(scaled 15) + $(scaled 307) / 18 )) $(( py + $(scaled 25) + $(scaled 30) / 2 ))
}
play_pressable() { [ "$(play_glyph)" = "0 160 0" ]; }
play_grey() { ! play_pressable; }
kill -CONT "$PULSE_PID"
wait_for -t 10 pactl info >/dev/null || fail "the sound server does not answer again"
xdotool windowactivate --sync "$player"
open_in_player "$files/four.wav"
wait_for play_pressable || fail "four.wav opened, Play cannot be pressed"
press_player_button 0
wait_for play_grey || fail "Play pressed, its button still green"
kill -STOP "$PULSE_PID"
wait_for -t 8 play_pressable || fail "after the server stalled, Play cannot be pressed: $(play_glyph)"
kill -CONT "$PULSE_PID"
wait_for -t 10 pactl info >/dev/null || fail "the sound server does not answer again"
press_player_button 0
# The four seconds play: Play stays grey for most of them, then the end of
# the file gives it back.
holds 2.5 play_grey || fail "Play after the server came back: the play ended at once"
wait_for -t 5 play_pressable || fail "the play never ended"
echo "  player, server stalled under a play: Play plays the file again once it answers"
close_and_time "player after the server stalled"
echo "1 passed, 0 failed"
