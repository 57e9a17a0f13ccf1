#!/usr/bin/env bash
# A video in the player, as a reader opens it: F3, Enter on "새로열기", the
# path typed into the open dialog and Enter. A window of moving pictures
# comes up and the book goes on. Then the same with no video output the
# window system can open: the error box says so, and nothing is lost.
bin=$1
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
pid=""
trap 'xdotool keyup ctrl shift alt F1 F3 Return 2>/dev/null || true
      [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true
      rm -rf "$work"' EXIT
cd "$work"
# The warnings of the program and of the media system go to stderr; the
# media system's plug-in cache of its own, so the trimmed set below does not
# spoil the shared one.
export GST_REGISTRY_1_0=$work/registry.bin

# Eight seconds of a ball moving over a still ground, with a tone.
make_ball_video "$work/ball.avi" 200
sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 3.0 sine 440 vol 0.5 2>/dev/null || fail "no sox"


# The video's window: the player's, named after the file (or the media
# system's own, which names its class "GStreamer"), within $1 seconds (10).
video_window() {
    local w end=$(( ${EPOCHREALTIME/[.,]/} + ${1:-10} * 1000000 ))
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$end" ]; do
        w=$(visible_named "$pid" "ball.avi") ||
            w=$(xdotool search --onlyvisible --class GStreamer 2>/dev/null | head -n1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.05
    done
    return 1
}
dark() { [ "$1" -lt 40 ] && [ "$2" -lt 40 ] && [ "$3" -lt 40 ]; }

# Starts the book, shows the player and opens $1 through the open dialog.
# Sets pid, main, player.
start_and_open() {
    "$bin" >"$work/out.log" 2>"$work/err.log" &
    pid=$!
    main=$(find_window "$pid" "$MAIN_CAPTION") || fail "main window never mapped"
    # The splash can carry the book's name for a moment.
    wait_for only_window_shown "$pid" || fail "the splash stayed"
    main=$(find_window "$pid" "$MAIN_CAPTION")
    xdotool windowactivate --sync "$main"
    xdotool key F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    # A tool window is not given the focus when it shows: the reader clicks it.
    xdotool windowactivate --sync "$player"
    open_in_player "$1"
}


# The book still answers: Ctrl+F1 opens part 1 of the book.
book_answers() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key ctrl+F1
    xdotool keyup ctrl F1
    find_window "$pid" '.' >/dev/null || fail "Ctrl+F1 after $1: part 1 never shown"
    kill -0 "$pid" || fail "the book ended after $1"
}

# ------------------------------------------------------------ with a video output
start_and_open "$work/ball.avi"
video=$(video_window) || { cat "$work/err.log" >&2; fail "no video window"; }
kill -0 "$pid" || fail "the book ended on opening the video"
read -r px py pw ph < <(client_of "$player")
# The file line shows the path: the white line reaches well to the right.
read -r r g b < <(pixel $(( px + $(scaled 116) + 150 )) $(( py + $(scaled 73) + 6 )))
dark "$r" "$g" "$b" && fail "the file line does not show the path"
press_player_button 0
lit() {
    local r g b
    read -r r g b < <(pixel "$1" "$2")
    ! dark "$r" "$g" "$b"
}
wait_for lit $(( px + $(scaled 116) + 20 )) $(( py + $(scaled 166) + 6 )) ||
    fail "the play-state line is empty after Play"
read -r vx vy vw vh < <(client_of "$video")
[ "$vw" -ge 100 ] && [ "$vh" -ge 80 ] || fail "video window is ${vw}x$vh"
# The window manager may place the video window under the book's
# stay-on-top windows: raise it for the pictures (raised only: it takes no
# keyboard, which stays with the player).
xdotool windowraise "$video"
import -window root -crop "${vw}x${vh}+${vx}+${vy}" "$work/first.png"
moved() {
    import -window root -crop "${vw}x${vh}+${vx}+${vy}" "$work/second.png"
    changed=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 50 ] 2>/dev/null
}
wait_for moved || fail "the video window did not change in five seconds ($changed pixels)"
[ -n "${BOOK_E2E_SHOTS:-}" ] && cp "$work/second.png" "$BOOK_E2E_SHOTS/video.png"
book_answers "the video"
grep -q . "$work/err.log" && { cat "$work/err.log" >&2; fail "the video run wrote to stderr"; }
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""

# ------------------------------------------------------------ with none
# The media system without its window-system outputs, as on a machine
# without their packages.
mkdir "$work/plugins"
for f in /usr/lib/*/gstreamer-1.0/*.so; do
    case ${f##*/} in
        libgstximagesink.so | libgstxvimagesink.so | libgstopengl.so | libgstwaylandsink.so) ;;
        *) ln -s "$f" "$work/plugins/" ;;
    esac
done
export GST_PLUGIN_SYSTEM_PATH_1_0=$work/plugins GST_REGISTRY_1_0=$work/registry-trimmed.bin
start_and_open "$work/ball.avi"
box=$(new_window "$pid" "$(echo "$main"; echo "$player")") || fail "no error box"
kill -0 "$pid" || fail "the book ended on a video with no output"
# The text comes from the error box's own copy on stderr.
for _ in $(seq 100); do grep -q . "$work/err.log" && break; sleep 0.05; done
[ "$(cat "$work/err.log")" = "There is no video output that can be opened." ] ||
    fail "error text: $(cat "$work/err.log")"
# It would have come up with the open, before the error box.
video_window 2 >/dev/null 2>&1 && fail "a video window came up without an output"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_gone_id "$box" || fail "the error box stayed"
# A sound still opens in the same player; without a sound server (and no
# card) the player says that this is what is missing.
xdotool windowactivate --sync "$player"
open_in_player "$work/tone.wav"
if pactl info >/dev/null 2>&1; then
    # A refusal would come as a second line within a moment; there is
    # nothing to see of a sound that plays, so give it that moment.
    sleep 0.5
    [ "$(wc -l <"$work/err.log")" -eq 1 ] || fail "the sound was refused: $(cat "$work/err.log")"
else
    for _ in $(seq 100); do [ "$(wc -l <"$work/err.log")" -ge 2 ] && break; sleep 0.05; done
    [ "$(sed -n 2p "$work/err.log")" = \
        "There is no sound output: neither a sound server nor a sound card can be opened." ] ||
        fail "the sound's refusal: $(cat "$work/err.log")"
    box=$(new_window "$pid" "$(echo "$main"; echo "$player")") || fail "no error box for the sound"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_gone_id "$box" || fail "the error box stayed"
fi
book_answers "the error box"
echo "1 passed, 0 failed"
