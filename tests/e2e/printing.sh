#!/usr/bin/env bash
# The print commands of the real program against a print server of its own
# that misbehaves for real: stopped (SIGSTOP) while a page is sent, a queue
# that rejects jobs, a printer deleted after it was chosen, a queue whose own
# defaults would change the page, no default printer, and a PDF file on a
# full disk. Judged from outside: the error box and the program's standard
# error (where the error box's text also goes), the printed PDF's pages and
# image, the windows the book still maps, and that it ends when closed.
bin=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/services/cups.sh"

# The program's bound on a print server that does not answer
# (kPrintServerBoundMs in platform/printing/print_settings.h), in seconds.
BOUND=10
ABOUT=$(printf '@%.0s' $(seq 60))
BOX="별무리 정원 - 버슬 시집"

spool=$(mktemp -d /tmp/byeolmuri-print.XXXXXX)
# The printing system's filters run as another user and write below it.
chmod 711 "$spool"
cleanup() {
    [ -z "$CUPS_PID" ] || kill -CONT "$CUPS_PID" 2>/dev/null || true
    stop_book || true
    stop_cups || true
    mountpoint -q "$spool/full" && umount "$spool/full"
    rm -rf "$spool"
}
trap cleanup EXIT
unset PRINTER LPDEST

said() { grep -qF -- "$1" "$work/out.log"; }
# Waits up to $1 seconds for the error box and echoes its window.
error_box() {
    local end=$((SECONDS + $1)) w
    until w=$(visible_named "$pid" "$BOX"); do
        [ $SECONDS -lt "$end" ] || return 1
        sleep 0.05
    done
    echo "$w"
}
dismiss() {
    keys "$1" Return
    wait_gone "$pid" "$BOX" || fail "the error box stays"
}
# Waits until the server has no job left that is not finished.
server_idle() { [ -z "$(timeout 5 lpstat -o 2>/dev/null)" ]; }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/{print $2}'; }
stamp() { stat -c %.9Y "$1" 2>/dev/null || echo none; }
changed() { [ "$(stamp "$1")" != "$2" ]; }
# "w h x y" of what is printed on the first page at 100 dpi: the box of
# the pixels that are not paper white.
ink() {
    pdftoppm -r 100 -f 1 -l 1 -singlefile -gray "$1" "$spool/ink" && python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
magic, size, depth, pixels = data.split(b"\n", 3)
w, h = map(int, size.split())
xs, ys = [], []
for y in range(h):
    row = pixels[y * w:(y + 1) * w]
    inked = [x for x, v in enumerate(row) if v < 245]
    if inked:
        xs += [inked[0], inked[-1]]
        ys.append(y)
print(max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs), min(ys)) if xs else print(0, 0, 0, 0)
' "$spool/ink.pgm"
}
stopped() { kill -STOP "$CUPS_PID"; }
resumed() { kill -CONT "$CUPS_PID"; }

# ---- a queue whose own defaults would change the page, as the default printer
start_cups "$spool" || fail "no print server"
timeout 10 lpadmin -p Odd -E -v "file://$spool/Odd.pdf" -P "$CUPS_PPD" -o PageSize=A4 \
    -o copies-default=2 -o number-up-default=2 -o fit-to-page-default=true \
    -o orientation-requested-default=4 || fail "no queue Odd"
timeout 10 lpadmin -d Odd
start_book "$bin"
read -r _ _ cw _ < <(client_of "$main")

# Nothing chosen: the main window at its size on the screen, 1/96 inch a
# pixel, at the printable area's top-left (18 and 36 points from the A4
# sheet's left and top): one sheet, upright, the image not scaled.
keys "$main" ctrl+p
wait_for -t 20 test -s "$spool/Odd.pdf" || fail "nothing printed on Odd"
wait_for -t 20 server_idle || fail "Odd's job never ended"
[ "$(pages "$spool/Odd.pdf")" = 1 ] || fail "Odd's defaults: $(pages "$spool/Odd.pdf") pages, not 1"
read -r iw ih ix iy < <(ink "$spool/Odd.pdf")
want=$(( (cw * 100 + 48) / 96 ))
near "$iw" "$want" 2 && near "$ix" 25 1 && near "$iy" 50 1 ||
    fail "Odd's defaults: the image is ${iw}x$ih at $ix,$iy, not $want wide at 25,50"
[ "$(pdfinfo "$spool/Odd.pdf" | awk '/^Page rot:/{print $3}')" = 0 ] || fail "Odd's defaults turned the page"
error_box 0 >/dev/null && fail "a good print reported: $(cat "$work/out.log")"

# The server stops while the page is sent: the book answers meanwhile, a
# second print is turned away, and the page comes out once the server goes
# on (or, should all this have taken longer than the bound on a busy
# machine, the command said it gave up).
before=$(stamp "$spool/Odd.pdf")
stopped
keys "$main" ctrl+p
t0=${EPOCHREALTIME/[.,]/}
keys "$main" F2
about=$(find_window "$pid" "$ABOUT") || fail "the book does not answer while the print server is stopped"
took=$(( (${EPOCHREALTIME/[.,]/} - t0) / 1000 ))
[ "$took" -le 2000 ] || fail "the about window took $took ms to map while the print server is stopped"
keys "$main" ctrl+p
box=$(error_box 5) || fail "a second print while the first is sent: no error box"
said "Printing in progress" || fail "a second print: not 'Printing in progress': $(cat "$work/out.log")"
dismiss "$box"
resumed
took=$(( (${EPOCHREALTIME/[.,]/} - t0) / 1000 ))
if [ "$took" -lt $(( (BOUND - 2) * 1000 )) ]; then
    wait_for -t 20 changed "$spool/Odd.pdf" "$before" ||
        fail "the page never came out after the server went on: $(cat "$work/out.log"; lpstat -W all -o)"
    wait_for -t 20 server_idle || fail "the job never ended"
    [ "$(pages "$spool/Odd.pdf")" = 1 ] || fail "the page that waited for the server: $(pages "$spool/Odd.pdf") pages"
    error_box 0 >/dev/null && fail "an error box after the page came out"
else
    echo "the server was stopped for $took ms: the page may have been given up" >&2
    end=$((SECONDS + BOUND + 5))
    box=""
    until changed "$spool/Odd.pdf" "$before" || box=$(error_box 0); do
        [ $SECONDS -lt $end ] || fail "after $took ms neither a page nor an error box"
        sleep 0.1
    done
    if [ -n "$box" ]; then
        said "did not answer" || fail "after $took ms: $(cat "$work/out.log")"
        dismiss "$box"
    fi
    wait_for -t 20 server_idle || fail "the job never ended"
fi

# The server stays stopped past the bound: the error box says so, and the
# page never comes out, also once the server goes on.
before=$(stamp "$spool/Odd.pdf")
stopped
keys "$main" ctrl+p
box=$(error_box $((BOUND + 5))) || fail "no error box $BOUND s after the print server stopped"
said "The print server did not answer within $BOUND seconds" || fail "the box does not say the server did not answer: $(cat "$work/out.log")"
dismiss "$box"
resumed
# The worker goes on with the page it gave up until it would let it print.
sleep 1
wait_for -t 20 server_idle || fail "a job is left over after the server went on: $(lpstat -o)"
sleep 2
[ "$(stamp "$spool/Odd.pdf")" = "$before" ] || fail "the page given up was printed after all"

# A queue that rejects jobs: its own message, nothing printed.
timeout 10 cupsreject Odd
keys "$main" ctrl+p
box=$(error_box 10) || fail "a queue that rejects jobs: no error box"
said "not accepting jobs" || fail "a queue that rejects jobs: $(cat "$work/out.log")"
dismiss "$box"
timeout 10 cupsaccept Odd

# The printer deleted after it was chosen: not valid, and no page on the
# printer that is the default now.
timeout 10 lpadmin -d BookPDF
timeout 10 lpadmin -x Odd
keys "$main" ctrl+p
box=$(error_box 10) || fail "a deleted printer: no error box"
said "Printer selected is not valid" || fail "a deleted printer: $(cat "$work/out.log")"
dismiss "$box"
wait_for -t 20 server_idle || fail "a job is left over"
[ -e "$spool/BookPDF.pdf" ] && fail "the page went to another printer than the one chosen"

# Closing the main window while a print hangs ends the program at once.
stopped
keys "$main" ctrl+p
sleep 0.3
wmctrl -i -c "$main"
wait_exit "$pid" 40 || fail "the program goes on after closing the main window while a print hangs"
resumed
stop_book
stop_cups

# ---- printers installed, none the default
mkdir -p "$spool/nodefault"
start_cups_server "$spool/nodefault" || fail "no print server"
export CUPS_SERVER="$spool/nodefault/cups.sock"
timeout 10 lpadmin -p Other -E -v "file://$spool/Other.pdf" -P "$CUPS_PPD" -o PageSize=A4 ||
    fail "no queue Other"
start_book "$bin"
keys "$main" ctrl+p
box=$(error_box 10) || fail "no default printer: no error box"
said "There is no default printer currently selected" || fail "no default printer: $(cat "$work/out.log")"
dismiss "$box"
# The setup dialog opens, for the reader to choose a printer or a file.
keys "$main" ctrl+s
setup=$(find_window "$pid" "Print Setup") || fail "no default printer: the setup dialog does not open"

# A PDF file on a full disk: the file system's message, and no file, whole
# or cut off.
mkdir -p "$spool/full"
mount -t tmpfs -o size=64k tmpfs "$spool/full" || fail "cannot mount a small tmpfs"
dd if=/dev/zero of="$spool/full/filler" bs=4k 2>/dev/null || true
# The printer list has the focus: its last entry is the file, and the file
# name comes next.
wait_for is_active "$setup" || xdotool windowactivate --sync "$setup"
xdotool key End Tab
xdotool type --delay 5 "$spool/full/page.pdf"
xdotool key Return
wait_gone "$pid" "Print Setup" || fail "the setup dialog stays"
keys "$main" ctrl+p
box=$(error_box 10) || fail "a full disk: no error box: $(cat "$work/out.log"; ls -la "$spool/full")"
said "No space left on device" || fail "a full disk: $(cat "$work/out.log")"
dismiss "$box"
[ "$(ls -A "$spool/full")" = filler ] || fail "a full disk left files: $(ls -A "$spool/full")"
# Room again: the page is written whole.
rm "$spool/full/filler"
keys "$main" ctrl+p
wait_for -t 10 test -s "$spool/full/page.pdf" || fail "no file once there is room"
[ "$(pages "$spool/full/page.pdf")" = 1 ] || fail "the file has $(pages "$spool/full/page.pdf") pages"
[ -e "$spool/Other.pdf" ] && fail "printed on Other, which nobody chose"
echo "1 passed, 0 failed"
