#!/usr/bin/env bash
# The book writes no file of its own: a reading session of the real program
# with HOME, the XDG folders and the current folder empty, traced with strace.
# Afterwards only the caches of the platform libraries may exist there, and
# no file may have been opened for writing, created, renamed or removed
# anywhere else.
bin=$1
# An X server and window manager of its own: nothing the other end-to-end
# tests left on theirs can hold the traced start-up back.
BOOK_E2E_WM=${BOOK_E2E_WM:-openbox}
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || fail "strace is not installed"
work=$(mktemp -d)
trap 'kill -9 "$pid" 2>/dev/null || true; kill "$tracer" 2>/dev/null || true
      wait "$tracer" 2>/dev/null || true; [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
      [ -n "${BOOK_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# BOOK_KEEP_WORK=1 keeps the folders and the trace for a look afterwards.
pid="" tracer="" bus=""
mkdir -p "$work"/{home,config,cache,data,state,run,cwd,trace}
chmod 700 "$work/run"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
    XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/run
cd "$work/cwd"
sox -n -r 22050 -c 1 -b 16 rovtak.wav synth 0.5 sine 440 vol 0.5 2>/dev/null || fail "no sox"
# A session bus, as every desktop session has: without one the D-Bus
# library starts one of its own for the X display (dbus-launch), which the
# trace follows and which outlives the book. It starts no services: what a
# desktop's daemons write (gvfsd its folder) is not the book's.
quiet_session_bus_config "$work/bus.conf" "$work/bus"
read -r DBUS_SESSION_BUS_ADDRESS bus < <(dbus-daemon --config-file="$work/bus.conf" --fork \
    --nopidfile --print-address=1 --print-pid=1 | paste -sd ' ')
[ -n "$bus" ] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS
before=$(find "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/run" "$work/cwd" | sort)

# LeakSanitizer cannot work under ptrace (the sanitizer build's run).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -ff -qq -s 4096 -e trace=openat,creat,rename,renameat,renameat2,unlink,unlinkat \
    -o "$work/trace/t" "$bin" >"$work/out.log" 2>&1 &
tracer=$!
for _ in $(seq 600); do
    # strace forks short-lived children of its own to probe the kernel
    # first: the book is the child running the book.
    for c in $(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null || true); do
        if [ "$(readlink "/proc/$c/exe" 2>/dev/null || true)" = "$(readlink -f "$bin")" ]; then pid=$c; fi
    done
    [ -n "$pid" ] && break
    sleep 0.05
done
[ -n "$pid" ] || fail "the book did not start under strace"

# A short session: open the book, put the dedication away, choose a page,
# open part 3 with its shortcut, then quit.
# Traced, the first start (it builds the media system's registry) is slow.
deadline=$((SECONDS + 60))
until main=$(visible_named "$pid" "  별무리 정원 - 버슬 시집"); do
    [ $SECONDS -lt $deadline ] || fail "main window never mapped"
    sleep 0.1
done
wait_for -t 60 only_window_shown "$pid" || fail "the splash stayed"
main=$(find_window "$pid" "  별무리 정원 - 버슬 시집")
wait_for -t 60 buttons_bare "$main" || fail "the curtains over the cover's buttons never dropped"
read -r mx my mw mh < <(client_of "$main")
xdotool mousemove --sync $(( mx + 427 )) $(( my + mh - 375 + 100 )) click 1
find_window "$pid" '.' >/dev/null || fail "part 1 never shown"
dedication=$(find_window "$pid" '......') || fail "no dedication window"
# Traced, and more so under a sanitizer, a key can come before the window
# takes keys: sent again until it has acted.
for _ in 1 2 3; do
    xdotool key --window "$dedication" Escape
    wait_gone "$pid" '......' && break
done
visible_named "$pid" '......' >/dev/null && fail "dedication still up"
palette=$(find_window "$pid" '      1  부') || fail "no part 1 palette"
read -r qx qy qw qh < <(client_of "$palette")
xdotool mousemove --sync $(( qx + 30 )) $(( qy + 87 + 12 )) click 1
for _ in 1 2 3; do
    xdotool key --window "$palette" ctrl+F3
    find_window "$pid" '...' >/dev/null && break
done
visible_named "$pid" '...' >/dev/null || fail "part 3 never shown"
main=$(find_window "$pid" "  별무리 정원 - 버슬 시집")
# Close the book (Ctrl+X), then the main window's close box through the
# window manager (Alt+F4).
goodbye='@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@'
for _ in 1 2 3; do
    xdotool windowactivate --sync "$main" key ctrl+x 2>/dev/null || true
    find_window "$pid" "$goodbye" >/dev/null && break
done
visible_named "$pid" "$goodbye" >/dev/null || fail "no goodbye after closing the book"
# The goodbye window stays on top and may keep the focus: the close can
# reach it first.
for _ in 1 2 3 4; do
    xdotool windowactivate --sync "$main" key alt+F4 2>/dev/null || true
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.05; done
done
kill -0 "$pid" 2>/dev/null && fail "the book did not end when its main window closed"
# strace ends as the book did (a sanitizer's report makes that non-zero).
status=0
wait "$tracer" || status=$?
[ "$status" -eq 0 ] || fail "the book ended with status $status: $(tail -n 20 "$work/out.log")"

# The platform libraries' own files, named:
#   cache/gstreamer-1.0/   GStreamer's plugin registry
#   cache/fontconfig/      fontconfig's font cache (when the system's is stale)
#   config/pulse/          the PulseAudio client's cookie
#   run/orcexec.*          ORC (GStreamer's code generator): a scratch file for
#                          generated code, removed at once
allowed="^$work/(cache/gstreamer-1\.0|cache/fontconfig|config/pulse)(/|\$)|^$work/run/orcexec\.[^/]*\$"
after=$(find "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/run" "$work/cwd" | sort)
created=$(comm -13 <(echo "$before") <(echo "$after") | grep -Ev "$allowed|^$work/(cache|config)\$" || true)
[ -z "$created" ] || fail "the book created files: $created"

# Writes anywhere: files opened for writing or created, renamed, removed.
# Outside the folders above only devices and the sound client's shared memory.
writes=$(cat "$work"/trace/t.* |
    grep -E '^(openat|creat|rename|renameat2?|unlink|unlinkat)\(' |
    grep -Ev '= -1 ' |
    grep -E '^(creat|rename|unlink)|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
    grep -o '"[^"]*"' | tr -d '"' | sort -u |
    grep -Ev "$allowed|^/dev/(null|shm/pulse-shm-[0-9]+|snd/.*|dri/.*)\$" || true)
[ -z "$writes" ] || fail "the book wrote outside the libraries' caches: $writes"
echo "1 passed, 0 failed"
