#!/usr/bin/env bash
# The window system the book picks on a Wayland desktop: a headless weston
# beside the X server. With an X server reachable the book's windows come up
# on X (through XWayland on a real desktop) even with Qt's Wayland plug-in
# installed; a QT_QPA_PLATFORM the reader set is obeyed; without an X server
# the book runs on Wayland.
bin=$1
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || fail "no weston (scripts/debian-packages.txt)"
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ] ||
    fail "no Qt Wayland plug-in (qt6-wayland)"
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'kill "$pid" "$weston" 2>/dev/null || true; wait "$pid" "$weston" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
weston --backend=headless-backend.so --use-pixman --socket=book-wl >"$work/weston.log" 2>&1 &
weston=$!
wait_for test -S "$XDG_RUNTIME_DIR/book-wl" || fail "weston did not start: $(cat "$work/weston.log")"
export WAYLAND_DISPLAY=book-wl XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM

# A Wayland session with an X server: the main window is an X window.
"$bin" >"$work/x.log" 2>&1 &
pid=$!
find_window "$pid" "  별무리 정원 - 버슬 시집" >/dev/null ||
    fail "no window on the X server in a Wayland session: $(head -c 2000 "$work/x.log")"
kill "$pid"; wait "$pid" 2>/dev/null || true

# The book talks Wayland when it has a surface up there; start-up takes a
# few seconds on a loaded machine.
on_wayland() {
    for _ in $(seq 300); do
        grep -q 'xdg_wm_base@[0-9]*\.get_xdg_surface' "$1" && return 0
        sleep 0.05
    done
    return 1
}

# The reader's own choice stands: Wayland, although X is there.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$bin" >"$work/chosen.log" 2>&1 &
pid=$!
on_wayland "$work/chosen.log" || fail "QT_QPA_PLATFORM=wayland was not obeyed"
visible_named "$pid" "  별무리 정원 - 버슬 시집" >/dev/null && fail "a window on X despite QT_QPA_PLATFORM=wayland"
kill -0 "$pid" || fail "the book ended on Wayland"
kill "$pid"; wait "$pid" 2>/dev/null || true

# No X server at all: Wayland.
env -u DISPLAY WAYLAND_DEBUG=client "$bin" >"$work/only.log" 2>&1 &
pid=$!
on_wayland "$work/only.log" || fail "no Wayland surface without an X server: $(grep -v '^\[' "$work/only.log" | head -5)"
kill -0 "$pid" || fail "the book ended on Wayland"
echo "1 passed, 0 failed"
