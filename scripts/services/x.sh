# A private X server (Xvfb, 1024 x 768 x 24, no TCP) with a window manager,
# for the end-to-end tests and the benchmarks. Sourced, not run.
#
#   start_x DIR [WM]   starts Xvfb (X_DEPTH bits a pixel, 24 unless set) and
#                      WM (openbox, the default, or metacity),
#                      their logs in DIR; sets X_DISPLAY (":N") and changes
#                      neither DISPLAY nor anything else in the environment;
#                      returns non-zero (after showing both logs) when the
#                      server or the window manager is not ready within
#                      X_START_TIMEOUT seconds (default 10) or ends first.
#   stop_x             stops what start_x started; safe to call twice, and
#                      from a subshell.

source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

X_DISPLAY=""
X_PID=""
X_WM_PID=""
X_DIR=""

_x_fail() {
    local f
    echo "start_x: $*; the logs:" >&2
    for f in "$X_DIR/xvfb.log" "$X_DIR/wm.log"; do
        [ -f "$f" ] || continue
        echo "--- $f" >&2
        cat "$f" >&2
    done
    stop_x
    return 1
}

# Polls a command until it succeeds; fails when the server or the window
# manager (once started) ends first, or when the deadline passes.
_x_wait() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((${EPOCHREALTIME/[.,]/} + limit * 1000000))
    until "$@"; do
        kill -0 "$X_PID" 2>/dev/null || { _x_fail "Xvfb ended while waiting for $what"; return 1; }
        if [ -n "$X_WM_PID" ] && ! kill -0 "$X_WM_PID" 2>/dev/null; then
            _x_fail "the window manager ended while waiting for $what"
            return 1
        fi
        [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || { _x_fail "waited $limit s in vain for $what"; return 1; }
        sleep 0.05
    done
}

_x_answers() { timeout 2 xdpyinfo -display "$X_DISPLAY" >/dev/null 2>&1; }
# The window manager announces itself on the root window once it manages.
_x_managed() {
    timeout 2 xprop -display "$X_DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        grep -q 'window id'
}

start_x() {
    X_DIR=${1:?start_x needs a directory}
    local wm=${2:-openbox} limit=${X_START_TIMEOUT:-10} fd
    case $wm in
        openbox | metacity) ;;
        *) echo "start_x: unknown window manager '$wm' (openbox or metacity)" >&2; return 1 ;;
    esac
    mkdir -p "$X_DIR"
    : >"$X_DIR/display"
    # Xvfb writes the display number to this descriptor once it takes clients.
    exec {fd}>"$X_DIR/display"
    Xvfb -displayfd "$fd" -screen 0 "1024x768x${X_DEPTH:-24}" -nolisten tcp -noreset \
        </dev/null >"$X_DIR/xvfb.log" 2>&1 &
    X_PID=$!
    exec {fd}>&-
    _x_wait "$limit" "Xvfb's display number" test -s "$X_DIR/display" || return 1
    X_DISPLAY=":$(head -n1 "$X_DIR/display")"
    # A server that hangs must not hang its clients as well: each try is cut
    # short.
    _x_wait "$limit" "an answer from $X_DISPLAY" _x_answers || return 1

    case $wm in
        openbox) DISPLAY=$X_DISPLAY openbox --sm-disable </dev/null >"$X_DIR/wm.log" 2>&1 & ;;
        # No session bus here: metacity reads its defaults without one.
        metacity)
            DISPLAY=$X_DISPLAY GSETTINGS_BACKEND=memory metacity --replace --no-composite \
                </dev/null >"$X_DIR/wm.log" 2>&1 &
            ;;
    esac
    X_WM_PID=$!
    _x_wait "$limit" "$wm to manage $X_DISPLAY" _x_managed || return 1
}

stop_x() {
    # The window manager first: it would only complain of the lost server.
    stop_process "$X_WM_PID"
    stop_process "$X_PID"
    X_WM_PID=""
    X_PID=""
    X_DISPLAY=""
}
