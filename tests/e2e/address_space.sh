#!/usr/bin/env bash
# The book's address space nearly used up (a reader's ulimit -v): a sound
# file then cannot reach the sound output, and the error box says why, not
# that there is no sound output; the book goes on.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
BOX="별무리 정원 - 버슬 시집"
command -v prlimit >/dev/null || fail "no prlimit (util-linux)"

start_book "$bin"
sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.5 2>/dev/null || fail "no sox"
keys "$main" F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
wait_for is_active "$player" || xdotool windowactivate --sync "$player"
# Room for a thread or two, not for the sound server's shared memory.
used_kb=$(awk '/^VmSize:/{print $2}' "/proc/$pid/status")
prlimit --pid "$pid" --as=$(( (used_kb + 100 * 1024) * 1024 )): || fail "cannot limit the book's address space"
before=$(windows_of "$pid")
open_in_player "$work/tone.wav"
box=$(new_window -t 10 "$pid" "$before") || fail "no error box: $(cat "$work/out.log")"
[ "$(name_of "$box")" = "$BOX" ] || fail "a window named $(name_of "$box"), not the error box"
grep -q "address space" "$work/out.log" || fail "the box does not say what failed: $(tail -n 3 "$work/out.log")"
grep -q "There is no sound output" "$work/out.log" && fail "the box says there is no sound output"
keys "$box" Return
wait_gone_id "$box" || fail "the error box stayed"
kill -0 "$pid" || fail "the book ended"
echo "the box: $(grep "address space" "$work/out.log" | tail -n 1)"
