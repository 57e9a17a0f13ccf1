# A private X server (Xvfb, 1024 x 768 x 24, no TCP) with a window manager,
# for the end-to-end tests and the benchmarks. Sourced, not run.
#
#   start_x DIR [WM]   starts Xvfb (X_SIZE, 1024x768 unless set, at X_DEPTH
#                      bits a pixel, 24 unless set) and WM (openbox, the
#                      default, metacity, xfwm4, icewm, kwin, mutter or
#                      muffin), their logs in DIR; sets X_DISPLAY (":N") and
#                      changes neither DISPLAY nor anything else in the
#                      environment; returns non-zero (after showing the logs)
#                      when the server or the window manager is not ready
#                      within X_START_TIMEOUT seconds (default 10, for kwin
#                      20) or ends first. xfwm4, icewm, kwin, mutter and
#                      muffin get a HOME of their own in DIR (they write their
#                      settings there), all but icewm a session bus of their
#                      own as well.
#   stop_x             stops what start_x started; safe to call twice, and
#                      from a subshell.
#
# WM may also be a whole desktop (gnome-x11, plasma, xfce, cinnamon or mate):
# see desktops.sh.

source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

X_DISPLAY=""
X_PID=""
X_WM_PID=""
X_BUS_PID=""
X_DIR=""

_x_fail() {
    local f
    echo "start_x: $*; the logs:" >&2
    for f in "$X_DIR/xvfb.log" "$X_DIR/bus.log" "$X_DIR/wm.log"; do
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
        if [ -n "$X_BUS_PID" ] && ! kill -0 "$X_BUS_PID" 2>/dev/null; then
            _x_fail "the session bus ended while waiting for $what"
            return 1
        fi
        if [ -n "$X_WM_PID" ] && ! kill -0 "$X_WM_PID" 2>/dev/null; then
            _x_fail "the window manager ended while waiting for $what"
            return 1
        fi
        [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || { _x_fail "waited $limit s in vain for $what"; return 1; }
        sleep 0.05
    done
}

# A session bus that starts nothing on demand: with the standard service
# folders xfwm4 would start its settings daemon and the accessibility bus
# through it, and kwin its shortcut daemon (which crashes here, after 2 s),
# and they would outlive the bus. Stopped by its pid, it leaves nothing.
# Writes to $1 the configuration of such a bus, listening on socket $2.
quiet_session_bus_config() {
    cat >"$1" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}
_x_start_bus() {
    quiet_session_bus_config "$X_DIR/bus.conf" "$X_DIR/bus"
    : >"$X_DIR/bus.address"
    dbus-daemon --config-file="$X_DIR/bus.conf" --nofork --nopidfile --print-address=3 \
        3>"$X_DIR/bus.address" </dev/null >"$X_DIR/bus.log" 2>&1 &
    X_BUS_PID=$!
    _x_wait "$1" "the session bus" test -s "$X_DIR/bus.address"
}

_x_answers() { timeout 2 xdpyinfo -display "$X_DISPLAY" >/dev/null 2>&1; }
# The window manager announces itself on the root window once it manages.
_x_managed() {
    timeout 2 xprop -display "$X_DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        grep -q 'window id'
}

start_x() {
    if is_desktop "${2:-}"; then
        _x_start_desktop "$@"
        return
    fi
    X_DIR=${1:?start_x needs a directory}
    local wm=${2:-openbox} limit=${X_START_TIMEOUT:-10} fd own=()
    case $wm in
        openbox | metacity | xfwm4 | icewm) ;;
        # Ready in 0.3 s here, 0.5 s on two busy cores, 2 s when it could
        # still start its shortcut daemon: room for a machine under load.
        kwin | mutter | muffin) limit=${X_START_TIMEOUT:-20} ;;
        *)
            echo "start_x: unknown window manager '$wm' (openbox, metacity, xfwm4, icewm, kwin, mutter or muffin)" >&2
            return 1
            ;;
    esac
    mkdir -p "$X_DIR"
    : >"$X_DIR/display"
    # Xvfb writes the display number to this descriptor once it takes clients.
    exec {fd}>"$X_DIR/display"
    Xvfb -displayfd "$fd" -screen 0 "${X_SIZE:-1024x768}x${X_DEPTH:-24}" -nolisten tcp -noreset \
        </dev/null >"$X_DIR/xvfb.log" 2>&1 &
    X_PID=$!
    exec {fd}>&-
    _x_wait "$limit" "Xvfb's display number" test -s "$X_DIR/display" || return 1
    X_DISPLAY=":$(head -n1 "$X_DIR/display")"
    # A server that hangs must not hang its clients as well: each try is cut
    # short.
    _x_wait "$limit" "an answer from $X_DISPLAY" _x_answers || return 1

    case $wm in
        xfwm4 | icewm | kwin | mutter | muffin)
            mkdir -p "$X_DIR/home" && mkdir -p -m 700 "$X_DIR/run" || { _x_fail "no HOME for $wm"; return 1; }
            own=(HOME="$X_DIR/home" XDG_CONFIG_HOME="$X_DIR/home/.config"
                XDG_CACHE_HOME="$X_DIR/home/.cache" XDG_DATA_HOME="$X_DIR/home/.local/share"
                XDG_STATE_HOME="$X_DIR/home/.local/state" XDG_RUNTIME_DIR="$X_DIR/run")
            ;;
    esac
    case $wm in
        xfwm4 | kwin | mutter | muffin)
            _x_start_bus "$limit" || return 1
            own+=(DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$X_DIR/bus.address")")
            ;;
    esac

    case $wm in
        openbox) DISPLAY=$X_DISPLAY openbox --sm-disable </dev/null >"$X_DIR/wm.log" 2>&1 & ;;
        # No session bus here: metacity reads its defaults without one.
        metacity)
            DISPLAY=$X_DISPLAY GSETTINGS_BACKEND=memory metacity --replace --no-composite \
                </dev/null >"$X_DIR/wm.log" 2>&1 &
            ;;
        # Its toolkit would look for the accessibility bus.
        xfwm4)
            env "${own[@]}" DISPLAY="$X_DISPLAY" NO_AT_BRIDGE=1 xfwm4 --compositor=off --replace \
                </dev/null >"$X_DIR/wm.log" 2>&1 &
            ;;
        icewm) env "${own[@]}" DISPLAY="$X_DISPLAY" icewm </dev/null >"$X_DIR/wm.log" 2>&1 & ;;
        # Without compositing, as the others run; kwin is a Qt program and
        # must not follow a QT_QPA_PLATFORM meant for the book.
        kwin)
            env "${own[@]}" DISPLAY="$X_DISPLAY" KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb \
                kwin_x11 --replace </dev/null >"$X_DIR/wm.log" 2>&1 &
            ;;
        # GNOME's and Cinnamon's window managers bare, on their defaults.
        mutter | muffin)
            local how=(--replace)
            [ "$wm" = mutter ] && how=(--x11 --replace)
            env "${own[@]}" DISPLAY="$X_DISPLAY" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
                "$wm" "${how[@]}" </dev/null >"$X_DIR/wm.log" 2>&1 &
            ;;
    esac
    X_WM_PID=$!
    _x_wait "$limit" "$wm to manage $X_DISPLAY" _x_managed || return 1
}

stop_x() {
    stop_desktop
    # The window manager first: it would only complain of the lost server.
    stop_process "$X_WM_PID"
    stop_process "$X_BUS_PID"
    stop_process "$X_PID"
    X_WM_PID=""
    X_BUS_PID=""
    X_PID=""
    X_DISPLAY=""
}
