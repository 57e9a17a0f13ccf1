# A headless GNOME Shell session on Wayland (1024 x 768), X programs going
# through the XWayland it starts, with a shell extension of the tests' own
# (tests/e2e/gnome_input) that gives input through the compositor and tells
# what it shows. Sourced, not run.
#
#   start_gnome_wayland DIR  starts private system and session buses and the
#                            shell, everything it writes in DIR; sets
#                            GW_DISPLAY (XWayland's ":N"), GW_XAUTHORITY (its
#                            clients' cookie) and GW_BUS (the session bus's
#                            address) and changes nothing in
#                            the environment; returns non-zero (after
#                            showing the logs) when the shell, its extension
#                            or XWayland is not ready within GW_START_TIMEOUT
#                            seconds (default 30) or something ends first.
#   gw_call METHOD ARGS...   calls the extension (dbus-send's typed
#                            arguments, string:ctrl+p int32:5) and prints its
#                            answer.
#   stop_gnome_wayland       stops what start_gnome_wayland started, XWayland
#                            too; safe to call twice, and from a subshell.

source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

GW_DIR=""
GW_DISPLAY=""
GW_XAUTHORITY=""
GW_BUS=""
GW_SHELL_PID=""
GW_BUS_PID=""
GW_SYSTEM_BUS_PID=""
GW_UUID=book-input@byeolmuri.test
GW_EXTENSION=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/e2e/gnome_input" && pwd)

_gw_fail() {
    local f
    echo "start_gnome_wayland: $*; the logs:" >&2
    for f in "$GW_DIR/system-bus.log" "$GW_DIR/bus.log" "$GW_DIR/shell.log"; do
        [ -f "$f" ] || continue
        echo "--- $f" >&2
        tail -n 60 "$f" >&2
    done
    stop_gnome_wayland
    return 1
}

_gw_wait() {
    local limit=$1 what=$2 p
    shift 2
    local deadline=$((${EPOCHREALTIME/[.,]/} + limit * 1000000))
    until "$@"; do
        for p in $GW_SYSTEM_BUS_PID $GW_BUS_PID $GW_SHELL_PID; do
            kill -0 "$p" 2>/dev/null || { _gw_fail "process $p ended while waiting for $what"; return 1; }
        done
        [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || { _gw_fail "waited $limit s in vain for $what"; return 1; }
        sleep 0.1
    done
}

# A bus of the given type on a socket in DIR that allows everything and
# starts nothing on demand: a service it started would outlive it.
_gw_start_bus() {
    local type=$1 name=$2
    cat >"$GW_DIR/$name.conf" <<EOF
<busconfig>
  <type>$type</type>
  <listen>unix:path=$GW_DIR/$name</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
EOF
    : >"$GW_DIR/$name.address"
    dbus-daemon --config-file="$GW_DIR/$name.conf" --nofork --nopidfile --print-address=3 \
        3>"$GW_DIR/$name.address" </dev/null >"$GW_DIR/$name.log" 2>&1 &
}

gw_call() {
    local method=$1
    shift
    timeout 10 dbus-send --bus="$GW_BUS" --print-reply=literal --dest=org.byeolmuri.TestShell \
        /org/byeolmuri/TestShell "org.byeolmuri.TestShell.$method" "$@" | sed 's/^   //'
}

# Up once it answers, and the overview the session starts in has gone.
_gw_extension_up() {
    local answer
    answer=$(gw_call Windows 2>/dev/null) && [ "$answer" != overview ]
}
# XWayland starts as the shell comes up; its display is in the shell's
# environment once it takes clients.
# Its clients' cookie is a file mutter writes in the runtime folder.
_gw_xwayland_up() {
    local f
    GW_DISPLAY=$(gw_call Display 2>/dev/null) || return 1
    for f in "$GW_DIR/run"/.mutter-Xwaylandauth.*; do
        [ -f "$f" ] && GW_XAUTHORITY=$f
    done
    [ -n "$GW_DISPLAY" ] && [ -n "$GW_XAUTHORITY" ] &&
        XAUTHORITY=$GW_XAUTHORITY timeout 2 xdpyinfo -display "$GW_DISPLAY" >/dev/null 2>&1
}

start_gnome_wayland() {
    GW_DIR=${1:?start_gnome_wayland needs a directory}
    local limit=${GW_START_TIMEOUT:-30} home
    home=$GW_DIR/home
    mkdir -p "$home/.config/glib-2.0/settings" "$home/.local/share/gnome-shell/extensions" \
        "$home/.cache" "$home/.local/state" && mkdir -p -m 700 "$GW_DIR/run" ||
        { _gw_fail "no HOME in $GW_DIR"; return 1; }
    # XWayland's sockets: mutter makes the folder through the umask (1755
    # where it is 022) and then refuses it for not being writable by all.
    if [ ! -d /tmp/.X11-unix ]; then
        mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
    elif [ "$(stat -c %a /tmp/.X11-unix)" != 1777 ] && [ -O /tmp/.X11-unix ]; then
        chmod 1777 /tmp/.X11-unix
    fi
    cp -r "$GW_EXTENSION" "$home/.local/share/gnome-shell/extensions/$GW_UUID"
    # Settings without dconf; no first-run tour, no screen reader, no lock
    # (it would want a display manager), no banners over the windows, and the
    # tests' extension on.
    cat >"$home/.config/glib-2.0/settings/keyfile" <<EOF
[org/gnome/shell]
welcome-dialog-last-shown-version='999'
disable-user-extensions=false
enabled-extensions=['$GW_UUID']

[org/gnome/desktop/screensaver]
lock-enabled=false

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/session]
idle-delay=uint32 0

[org/gnome/desktop/a11y/applications]
screen-reader-enabled=false
EOF
    # gnome-shell asks the system bus for the login manager's seats (and
    # dies without an answer where /run/systemd/seats exists).
    _gw_start_bus system system-bus
    GW_SYSTEM_BUS_PID=$!
    _gw_start_bus session bus
    GW_BUS_PID=$!
    _gw_wait "$limit" "the buses" test -s "$GW_DIR/system-bus.address" -a -s "$GW_DIR/bus.address" || return 1
    GW_BUS=$(head -n1 "$GW_DIR/bus.address")

    # As a session starts it: attach-modal-dialogs and the rest of GNOME's
    # own defaults hold where XDG_CURRENT_DESKTOP says GNOME.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
        XDG_RUNTIME_DIR="$GW_DIR/run" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland \
        GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 \
        DBUS_SESSION_BUS_ADDRESS="$GW_BUS" \
        DBUS_SYSTEM_BUS_ADDRESS="$(head -n1 "$GW_DIR/system-bus.address")" \
        gnome-shell --headless --wayland --virtual-monitor 1024x768 --wayland-display book-gnome \
        </dev/null >"$GW_DIR/shell.log" 2>&1 &
    GW_SHELL_PID=$!
    _gw_wait "$limit" "the shell's extension on the bus" _gw_extension_up || return 1
    _gw_wait "$limit" "XWayland" _gw_xwayland_up || return 1
}

stop_gnome_wayland() {
    local xw
    # XWayland is the shell's child: found before the shell goes, stopped
    # after it, should the shell leave it behind.
    [ -n "$GW_SHELL_PID" ] && xw=$(pgrep -P "$GW_SHELL_PID" 2>/dev/null || true)
    if [ -n "$GW_SHELL_PID" ] && gw_call Quit >/dev/null 2>&1; then
        local deadline=$((SECONDS + 5))
        while kill -0 "$GW_SHELL_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    fi
    stop_process "$GW_SHELL_PID"
    for p in ${xw:-}; do
        kill "$p" 2>/dev/null || true
    done
    stop_process "$GW_BUS_PID"
    stop_process "$GW_SYSTEM_BUS_PID"
    GW_SHELL_PID=""
    GW_BUS_PID=""
    GW_SYSTEM_BUS_PID=""
    GW_DISPLAY=""
}
