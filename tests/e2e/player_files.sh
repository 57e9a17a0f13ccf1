#!/usr/bin/env bash
# Files in the player that the media system opens but cannot play, or would
# work on for ever: the error box comes at once with what is wrong, and the
# book then stays idle (its processor time over ten seconds after the box),
# as it does after a file that plays.
bin=$1
source "$(dirname "$0")/lib.sh"
trap stop_book EXIT
BOX="별무리 정원 - 버슬 시집"

# The process's processor time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

start_book "$bin"
python3 - "$work" <<'PY' || fail "the MIDI files could not be made"
import struct, sys
folder = sys.argv[1]
notes = b'\x00\x90\x3c\x40\x83\x60\x80\x3c\x40\x00\xff\x2f\x00'
def midi(division, length):
    return b'MThd' + struct.pack('>IHHH', 6, 0, 1, division) + b'MTrk' + struct.pack('>I', length) + notes
open(folder + '/4gb-track.mid', 'wb').write(midi(96, 0xFFFFFFFF))
open(folder + '/no-division.mid', 'wb').write(midi(0, len(notes)))
PY
keys "$main" F3
player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
wait_for is_active "$player" || xdotool windowactivate --sync "$player"

for case in "4gb-track.mid:past the end of the file" "no-division.mid:cannot be computed"; do
    file=${case%%:*} says=${case#*:}
    before=$(windows_of "$pid")
    t0=${EPOCHREALTIME/[.,]/}
    open_in_player "$work/$file"
    box=$(new_window -t 5 "$pid" "$before") || fail "$file: no error box"
    took=$(( (${EPOCHREALTIME/[.,]/} - t0) / 1000 ))
    [ "$(name_of "$box")" = "$BOX" ] || fail "$file: a window named $(name_of "$box"), not the error box"
    grep -q "$says" "$work/out.log" || fail "$file: the box says $(tail -n 1 "$work/out.log")"
    [ "$took" -lt 2000 ] || fail "$file: the box came after $took ms"
    keys "$box" Return
    wait_gone_id "$box" || fail "$file: the error box stayed"
    # A parser left looping takes a whole core: 10 s of it.
    c0=$(cpu_ticks)
    t0=${EPOCHREALTIME/[.,]/}
    until [ $(( ${EPOCHREALTIME/[.,]/} - t0 )) -ge 10000000 ]; do sleep 0.5; done
    used=$(( ($(cpu_ticks) - c0) * 1000 / $(getconf CLK_TCK) ))
    [ "$used" -lt 1000 ] || fail "$file: $used ms of processor time in the 10 s after the box"
    echo "$file: box after $took ms, then $used ms of processor time in 10 s"
    wait_for is_active "$player" || xdotool windowactivate --sync "$player"
done
