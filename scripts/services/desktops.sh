# Whole desktops on a private Xvfb, as a reader logs into them: the window
# manager and its panel, for the end-to-end tests. Sourced by x.sh, which
# hands start_x DIR WM over to _x_start_desktop when WM is one of these:
#
#   gnome-x11  GNOME Shell on X11 (compositing; top bar 32 px), the
#              overview it opens at log-in left, as the reader leaves it
#   plasma     KDE Plasma: kwin_x11 (compositing) and plasmashell (bottom
#              panel, 44 px)
#   xfce       Xfce: xfwm4 (compositing) and xfce4-panel (top panel, 27 px)
#   cinnamon   Cinnamon (compositing; bottom panel, 40 px)
#   mate       MATE: marco and mate-panel (top and bottom panels, 25 and
#              24 px)
#
# Each gets a HOME of its own in DIR, a session bus that starts the
# desktop's services on demand as a log-in's does, GNOME and Cinnamon a
# system bus as well (without one gnome-shell gives up on the seats it finds
# under /run/systemd), settings in a key file of that HOME instead of dconf.
# The desktop is ready once its window manager manages the screen and its
# panels have taken their part of it (_NET_WORKAREA); within X_START_TIMEOUT
# seconds (default 40: a desktop on busy cores takes 2 to 10 s), or
# start_x fails with the logs. Every process of the desktop carries
# BOOK_X_SESSION=DIR in its environment, also what the buses start, so
# that stop_x finds them all, and only them.

X_DESKTOP=""
X_DESKTOP_ENV=()
X_PANEL_PID=""
X_SYSTEM_BUS_PID=""

is_desktop() {
    case $1 in gnome-x11 | plasma | xfce | cinnamon | mate) return 0 ;; esac
    return 1
}

# What each desktop leaves of the 1024 x 768 screen to windows once its
# panels are up: "x y width height".
desktop_workarea() {
    case $1 in
        gnome-x11) echo "0 32 1024 736" ;;
        plasma) echo "0 0 1024 724" ;;
        xfce) echo "0 27 1024 741" ;;
        cinnamon) echo "0 0 1024 728" ;;
        mate) echo "0 25 1024 719" ;;
    esac
}

_x_workarea() {
    timeout 2 xprop -display "$X_DISPLAY" -root _NET_WORKAREA 2>/dev/null |
        sed -n 's/^[^=]*= *//p' | tr -d , | cut -d' ' -f1-4
}
_x_workarea_is() { [ "$(_x_workarea)" = "$1" ]; }

# The bus's own processes and what it starts for the desktop carry the
# desktop's environment: the services it starts find the display, the HOME
# and the marker there.
_x_desktop_bus() {
    local type=$1 conf=$X_DIR/$1-bus.conf services=""
    [ "$type" = session ] && services="<standard_session_servicedirs/>"
    cat >"$conf" <<EOF
<busconfig>
  <type>$type</type>
  <listen>unix:path=$X_DIR/$type-bus</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
EOF
    : >"$X_DIR/$type-bus.address"
    env "${X_DESKTOP_ENV[@]}" dbus-daemon --config-file="$conf" --nofork --nopidfile --print-address=3 \
        3>"$X_DIR/$type-bus.address" </dev/null >"$X_DIR/$type-bus.log" 2>&1 &
}

# GNOME Shell opens its overview at log-in; the reader leaves it with
# Escape before starting a program. Its background, a plain colour of ours,
# shows at the bottom of the screen only once the overview is gone (the
# overview's own dark grey and its dash lie there until then).
GNOME_BACKGROUND="#5a3c78"
_x_gnome_desktop_shown() {
    local rgb
    rgb=$(DISPLAY=$X_DISPLAY timeout 5 import -window root -crop 1x1+8+760 -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/#\1/p' | tr 'A-F' 'a-f')
    [ "$rgb" = "$GNOME_BACKGROUND" ] && return 0
    DISPLAY=$X_DISPLAY xdotool key Escape 2>/dev/null
    return 1
}

# The settings a first log-in would otherwise ask about or turn on.
_x_desktop_settings() {
    local d=$X_DIR/home/.config
    mkdir -p "$d/glib-2.0/settings" || return 1
    cat >"$d/glib-2.0/settings/keyfile" <<EOF
[org/gnome/desktop/a11y/applications]
screen-reader-enabled=false

[org/gnome/shell]
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
color-shading-type='solid'
primary-color='$GNOME_BACKGROUND'

[org/gnome/desktop/notifications]
show-banners=false

[org/cinnamon]
enable-startup-animation=false
EOF
    # Without a panel configuration xfce4-panel asks which one to take.
    if [ "$X_DESKTOP" = xfce ]; then
        mkdir -p "$d/xfce4/xfconf/xfce-perchannel-xml" &&
            cp /etc/xdg/xfce4/panel/default.xml "$d/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
    fi
}

# start_x DIR WM for a desktop. Cinnamon now and then ends while it loads
# its applets on busy cores (1 start in 40 here), before anything of the
# book runs; a log-in's launcher starts it again, and so does this, once,
# with everything else.
_x_start_desktop() {
    _x_start_desktop_once "$@" && return 0
    echo "start_x: $2 once more" >&2
    _x_start_desktop_once "$@"
}

# The server as start_x starts it, then the desktop.
_x_start_desktop_once() {
    X_DIR=$1
    local limit=${X_START_TIMEOUT:-40} fd
    mkdir -p "$X_DIR"
    : >"$X_DIR/display"
    exec {fd}>"$X_DIR/display"
    Xvfb -displayfd "$fd" -screen 0 "1024x768x${X_DEPTH:-24}" -nolisten tcp -noreset \
        </dev/null >"$X_DIR/xvfb.log" 2>&1 &
    X_PID=$!
    exec {fd}>&-
    _x_wait "$limit" "Xvfb's display number" test -s "$X_DIR/display" || return 1
    X_DISPLAY=":$(head -n1 "$X_DIR/display")"
    _x_wait "$limit" "an answer from $X_DISPLAY" _x_answers || return 1
    _x_desktop "$2" "$limit"
}

_x_desktop() {
    local limit=$2 wm_cmd panel_cmd=()
    X_DESKTOP=$1
    mkdir -p "$X_DIR/home" && mkdir -p -m 700 "$X_DIR/run" || { _x_fail "no HOME for $X_DESKTOP"; return 1; }
    _x_desktop_settings || { _x_fail "no settings for $X_DESKTOP"; return 1; }
    X_DESKTOP_ENV=(BOOK_X_SESSION="$X_DIR" DISPLAY="$X_DISPLAY" HOME="$X_DIR/home"
        XDG_CONFIG_HOME="$X_DIR/home/.config" XDG_CACHE_HOME="$X_DIR/home/.cache"
        XDG_DATA_HOME="$X_DIR/home/.local/share" XDG_STATE_HOME="$X_DIR/home/.local/state"
        XDG_RUNTIME_DIR="$X_DIR/run" XDG_SESSION_TYPE=x11 GSETTINGS_BACKEND=keyfile
        DBUS_SESSION_BUS_ADDRESS="unix:path=$X_DIR/session-bus" NO_AT_BRIDGE=1
        # Qt programs of the desktop must not follow a platform meant for the book.
        QT_QPA_PLATFORM=xcb)
    case $X_DESKTOP in
        gnome-x11 | cinnamon) X_DESKTOP_ENV+=(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$X_DIR/system-bus") ;;
    esac
    case $X_DESKTOP in
        gnome-x11)
            X_DESKTOP_ENV+=(XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome)
            wm_cmd=(gnome-shell --x11 --replace)
            ;;
        plasma)
            X_DESKTOP_ENV+=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5)
            wm_cmd=(kwin_x11 --replace)
            panel_cmd=(plasmashell --no-respawn)
            ;;
        xfce)
            X_DESKTOP_ENV+=(XDG_CURRENT_DESKTOP=XFCE)
            wm_cmd=(xfwm4 --replace)
            panel_cmd=(xfce4-panel)
            ;;
        cinnamon)
            X_DESKTOP_ENV+=(XDG_CURRENT_DESKTOP=X-Cinnamon)
            wm_cmd=(cinnamon --replace)
            ;;
        # Without its compositor: MATE is also the desktop of machines that
        # cannot composite, and one desktop of the five is tried that way.
        mate)
            X_DESKTOP_ENV+=(XDG_CURRENT_DESKTOP=MATE)
            wm_cmd=(marco --replace --no-composite)
            panel_cmd=(mate-panel)
            ;;
    esac

    _x_desktop_bus session
    X_BUS_PID=$!
    _x_wait "$limit" "the session bus" test -s "$X_DIR/session-bus.address" || return 1
    if [[ " ${X_DESKTOP_ENV[*]} " == *" DBUS_SYSTEM_BUS_ADDRESS="* ]]; then
        _x_desktop_bus system
        X_SYSTEM_BUS_PID=$!
        _x_wait "$limit" "the system bus" test -s "$X_DIR/system-bus.address" || return 1
    fi

    env "${X_DESKTOP_ENV[@]}" "${wm_cmd[@]}" </dev/null >"$X_DIR/wm.log" 2>&1 &
    X_WM_PID=$!
    _x_wait "$limit" "$X_DESKTOP's window manager to manage $X_DISPLAY" _x_managed || return 1
    if [ ${#panel_cmd[@]} -gt 0 ]; then
        env "${X_DESKTOP_ENV[@]}" "${panel_cmd[@]}" </dev/null >"$X_DIR/panel.log" 2>&1 &
        X_PANEL_PID=$!
    fi
    local area
    area=$(desktop_workarea "$X_DESKTOP")
    X_PANEL_LOST=""
    _x_wait "$limit" "$X_DESKTOP's panels to leave the windows $area" _x_panel_up "$area" ||
        { echo "start_x: the work area was $(_x_workarea)" >&2; return 1; }
    [ -z "$X_PANEL_LOST" ] || { _x_fail "$X_DESKTOP's panel ended"; return 1; }
    if [ "$X_DESKTOP" = gnome-x11 ]; then
        _x_wait "$limit" "GNOME Shell to leave its overview" _x_gnome_desktop_shown || return 1
    fi
}

# A panel that ends ends the wait too.
_x_panel_up() {
    if [ -n "$X_PANEL_PID" ] && ! kill -0 "$X_PANEL_PID" 2>/dev/null; then
        X_PANEL_LOST=1
        return 0
    fi
    _x_workarea_is "$1"
}

# The processes of the desktop in DIR, by the marker in their environment.
_x_desktop_processes() {
    local p
    for p in /proc/[0-9]*; do
        grep -qzx "BOOK_X_SESSION=$1" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
    done
}

# Called first by stop_x, which ends the server after it: the panel, then
# every process of the desktop, its window manager and buses among them.
stop_desktop() {
    local p deadline
    [ -n "$X_DESKTOP" ] || return 0
    stop_process "$X_PANEL_PID"
    X_PANEL_PID=""
    for p in $(_x_desktop_processes "$X_DIR"); do kill "$p" 2>/dev/null || true; done
    deadline=$((SECONDS + 5))
    while [ -n "$(_x_desktop_processes "$X_DIR")" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    for p in $(_x_desktop_processes "$X_DIR"); do kill -9 "$p" 2>/dev/null || true; done
    stop_process "$X_SYSTEM_BUS_PID"
    X_SYSTEM_BUS_PID=""
    X_DESKTOP=""
}
