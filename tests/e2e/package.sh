#!/usr/bin/env bash
# The Debian package: built with cpack, its contents valid as a desktop
# program, installed with apt, the installed program shows its main window and
# plays the title song from where the package put it, and the package goes
# again.
set -euo pipefail
build=$1
cpack=${2:-cpack}
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
    exit 0
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
# apt reads the package as an unprivileged user.
chmod 755 "$work"
pid="" tracer="" installed=""
# The tracer first: a traced program cannot end while its tracer detaches.
stop_program() {
    if [ -n "$tracer" ]; then
        kill "$tracer" 2>/dev/null || true
        wait "$tracer" 2>/dev/null || true
        tracer=""
    fi
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=""
    fi
}
cleanup() {
    set +e
    stop_program
    [ -n "$installed" ] && apt-get remove -y -q byeolmuri >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/deb/byeolmuri_*.deb)
[ -f "${debs[0]}" ] || fail "no package made"
deb=${debs[0]}

# The libraries shlibdeps found, and what the program loads by name.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libgstreamer1.0-0 fonts-nanum fonts-baekmuk timgm6mb-soundfont \
    gstreamer1.0-plugins-good libqt6gui6; do
    [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends lacks $d: $depends"
done

dpkg-deb -x "$deb" "$work/tree"
for f in usr/bin/byeolmuri usr/share/byeolmuri/rovtak.wav usr/share/applications/byeolmuri.desktop \
    usr/share/icons/hicolor/48x48/apps/byeolmuri.png usr/share/icons/hicolor/scalable/apps/byeolmuri.svg \
    usr/share/metainfo/org.byeolmuri.byeolmuri.metainfo.xml; do
    [ -s "$work/tree/$f" ] || fail "package lacks /$f"
done
# Metainfo, desktop entry and icon checked together, as a software centre reads them.
appstreamcli validate-tree --no-net "$work/tree" >"$work/tree.log" 2>&1 || { cat "$work/tree.log"; fail "validate-tree"; }
metainfo=$work/tree/usr/share/metainfo/org.byeolmuri.byeolmuri.metainfo.xml
! grep -n -E '//(www\.)?example\.(org|com|net)|\.invalid/' "$metainfo" || fail "metainfo points at a placeholder address"

# One licence everywhere: the MIT text of LICENSE in the package's copyright
# file (Debian calls it Expat), and MIT in the metainfo.
root=$(cd "$(dirname "$0")/../.." && pwd)
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo licence is not MIT"
words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
licence=$(sed -n '/^Permission/,$p' "$root/LICENSE" | words)
# The stand-alone License paragraph: its text lines follow the name, one space in.
copyright=$(awk 'p && /^$/ {p = 0} p; prev == "" && $0 == "License: Expat" {p = 1} {prev = $0}' \
    "$work/tree/usr/share/doc/byeolmuri/copyright" | sed 's/^ \.$//; s/^ //' | words)
[ -n "$licence" ] && [ "$licence" = "$copyright" ] || fail "copyright file does not carry LICENSE's text"

# Debian's policy as lintian checks it, its pedantic tags included: any
# error, warning, info or pedantic line fails.
# A build for the sanitizers leaves fortified libc calls out on purpose.
suppress=()
grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize=' "$build/CMakeCache.txt" &&
    suppress=(--suppress-tags hardening-no-fortify-functions)
lintian --allow-root --pedantic --display-info --fail-on error,warning,info,pedantic "${suppress[@]}" \
    "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
! grep -E '^[EWIPX]: ' "$work/lintian.log" || fail "lintian has remarks"

source "$(dirname "$0")/lib.sh"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall -o DPkg::Lock::Timeout=120 \
    "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }
[ "$(dpkg-query -W -f='${Status}' byeolmuri)" = "install ok installed" ] || fail "not installed"

# A key another test left pressed on the shared X server would repeat into
# the book (its shortcuts are function keys with Ctrl).
xdotool keyup Control_L Control_R Shift_L Shift_R Alt_L Alt_R F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12

# From an empty folder, so that the song can only come from the package.
mkdir "$work/cwd"
cd "$work/cwd"
/usr/bin/byeolmuri >"$work/out.log" 2>&1 &
pid=$!
main=$(find_window "$pid" "  별무리 정원 - 버슬 시집") || { cat "$work/out.log"; fail "main window never mapped"; }
xprop -id "$main" WM_CLASS | grep -q '"byeolmuri"' || fail "WM_CLASS does not match the desktop entry"

# F10 plays the title song again; the tracer shows which file is opened (one
# file per thread, successful opens only).
mkdir "$work/trace"
strace -f -ff -qq -z -e trace=open,openat -o "$work/trace/t" -p "$pid" 2>"$work/strace.log" &
tracer=$!
attached=""
for _ in $(seq 200); do
    [ "$(awk '/^TracerPid:/{print $2}' "/proc/$pid/status")" != 0 ] && { attached=1; break; }
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.05
done
if [ -n "$attached" ]; then
    # Keys given while the book is still starting can be lost: ask again.
    song=""
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$main" key F10 2>/dev/null || true
        for _ in $(seq 60); do
            song=$(cat "$work"/trace/t.* 2>/dev/null | grep -o '"[^"]*rovtak\.wav"' | head -n1 || true)
            [ -n "$song" ] && break 2
            sleep 0.05
        done
    done
    [ -n "$song" ] || { cat "$work/out.log"; fail "the title song was never opened"; }
    [ "$song" = '"/usr/share/byeolmuri/rovtak.wav"' ] || fail "song opened as $song"
else
    # Where tracing is not allowed, at least the song lies where the program looks.
    echo "note: strace cannot attach here ($(cat "$work/strace.log")); checked the song's place only"
    [ -s /usr/bin/../share/byeolmuri/rovtak.wav ] || fail "no song in /usr/share/byeolmuri"
fi

stop_program
apt-get remove -y -q byeolmuri >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
installed=""
[ ! -e /usr/bin/byeolmuri ] || fail "program left after removal"
echo "1 passed, 0 failed"
