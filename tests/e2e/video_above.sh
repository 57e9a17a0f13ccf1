#!/usr/bin/env bash
# A video opened in the player shows in a window above every window of the
# book but the player while it plays: opened on the cover, after Ctrl+F1 has maximised and
# covered the main window and put part 1 up, after Stop and Play, and opened
# while reading (part 1, its palette and the contents window up).
bin=$1
source "$(dirname "$0")/lib.sh"
trap 'xdotool keyup ctrl F1 F3 Return 2>/dev/null || true; stop_book' EXIT
rounds=${BOOK_E2E_ROUNDS:-1}

# The video's window: the media system's own (class "GStreamer"), or else
# the window the player brought up for it; $1 lists the windows before.
video_window() {
    local w end=$(( ${EPOCHREALTIME/[.,]/} + 10000000 ))
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$end" ]; do
        w=$(xdotool search --onlyvisible --class GStreamer 2>/dev/null | head -n1)
        [ -n "$w" ] || w=$(new_window -t 1 "$pid" "$1") || true
        [ -n "$w" ] && { echo "$w"; return 0; }
    done
    return 1
}
# Opens the video in the player shown with F3 from window $1 and plays it;
# sets player, video (the window the window manager stacks).
open_and_play() {
    local before w
    keys "$1" F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    # A tool window is not given the keyboard when it shows: the reader clicks it.
    xdotool windowactivate --sync "$player"
    before=$(windows_of "$pid")
    open_in_player "$work/ball.avi"
    w=$(video_window "$before") || fail "no video window"
    video=$(client_window_of "$w") || fail "the video window $w is in no client window"
    play_and_wait 0
}
play_state() {
    local px py pw ph
    read -r px py pw ph < <(client_of "$player")
    import -window root -crop "$(scaled 200)x$(scaled 15)+$(( px + $(scaled 116) ))+$(( py + $(scaled 166) ))" "$1"
}
state_changed() {
    play_state "$work/state-now.png"
    changed=$(compare -metric AE "$work/state-before.png" "$work/state-now.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 20 ] 2>/dev/null
}
# Presses a player button (0 play, 2 stop) and waits for the play-state line
# to change with it.
play_and_wait() {
    play_state "$work/state-before.png"
    press_player_button "$1"
    wait_for state_changed || fail "the play-state line did not change after button $1"
}
# Above every window of the book but the player, which stays in front of it
# so that its buttons can be pressed.
video_on_top() {
    local over
    over=$(book_stacking | sed -n "/^$video\$/,\$p" | tail -n +2)
    [ -n "$(book_stacking | grep -x "$video")" ] && { [ -z "$over" ] || [ "$over" = "$player" ]; }
}
video_stays_on_top() {
    { wait_for -t 2 video_on_top && holds 0.5 video_on_top; } || {
        local over
        over=$(book_stacking | sed -n "/^$video\$/,\$p" | tail -n +2)
        miss "under $(names_of $over)(bottom to top: $(names_of $(book_stacking)))"
    }
}

fills_screen() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    is_maximised "$1" && [ "$x" -le 0 ] && [ "$y" -le 0 ] && [ $(( x + w )) -ge "$sw" ] && [ $(( y + h )) -ge "$sh" ]
}
for round in $(seq "$rounds"); do
    start_book "$bin"
    # Twenty seconds of a ball moving over a still ground, with a tone.
    make_ball_video "$work/ball.avi" 500
    open_and_play "$main"
    check_begin "round $round: opened on the cover"
    video_stays_on_top
    check_end

    check_begin "round $round: after Ctrl+F1"
    keys "$main" ctrl+F1
    wait_for fills_screen "$main" || fail "Ctrl+F1 did not maximise the main window"
    find_window "$pid" '.' >/dev/null || fail "Ctrl+F1 showed no part 1"
    find_window "$pid" '      1  부' >/dev/null || fail "Ctrl+F1 showed no palette"
    video_stays_on_top
    check_end

    # The reader brings the player forward to reach its buttons.
    check_begin "round $round: after Stop and Play"
    xdotool windowactivate --sync "$player"
    play_and_wait 2
    play_and_wait 0
    video_stays_on_top
    check_end
    stop_book

    start_book "$bin"
    make_ball_video "$work/ball.avi" 500
    xdotool mousemove 1010 750
    open_book
    find_open_book "round $round: "
    keys "$dedication" Escape
    wait_gone "$pid" '......' || fail "the dedication window stayed"
    check_begin "round $round: opened while reading"
    open_and_play "$palette"
    video_stays_on_top
    check_end
    stop_book
done
check_tally
