#!/usr/bin/env bash
# What a blind reader meets, read the way a screen reader reads it: a session
# bus and the accessibility bus of their own, the book under X with a window
# manager, and a client of the accessibility bus (pyatspi) that finds the
# windows, opens the book with the cover's button and chooses a page on the
# palette through their actions, and listens to what the book tells it.
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'stop_book; kill "$bus" 2>/dev/null || true' EXIT
wait_for dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "no accessibility bus"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
start_book "$bin"
/usr/bin/python3 "$here/screen_reader.py" "$pid" || fail "the screen reader's view"
# The keyboard went where the pages are turned: the part's palette is the
# active window, and its arrow keys turn its pages.
palette=$(find_window "$pid" "      1  부") || fail "no part 1 palette"
wait_for is_active "$palette" || fail "the palette does not have the keyboard after the dedication closed"
echo "1 passed, 0 failed"
