#!/usr/bin/env bash
# The dialogs in the reader's language: the book started under a Korean
# locale (generated into a folder of the test's own) and under C.UTF-8, its
# open-file dialog, printer-setup dialog and error box read the way a screen
# reader reads them, through the accessibility bus. Against a print server
# of the test's own with a stopped queue and one that turns jobs away: the
# setup dialog says so of each.
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BOOK_E2E_IN_SESSION:-}" ]; then
    BOOK_E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
source "$here/../../scripts/services/cups.sh"

spool=$(mktemp -d /tmp/byeolmuri-language.XXXXXX)
chmod 711 "$spool"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'stop_book; stop_cups || true; kill "$bus" 2>/dev/null || true; rm -rf "$spool"' EXIT
wait_for dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "no accessibility bus"
unset PRINTER LPDEST LANGUAGE LC_MESSAGES

# A reader's Korean desktop, without touching the system's locales.
mkdir -p "$spool/locale"
localedef -i ko_KR -f UTF-8 "$spool/locale/ko_KR.UTF-8" 2>/dev/null ||
    [ -d "$spool/locale/ko_KR.UTF-8" ] || fail "cannot generate the Korean locale"
export LOCPATH="$spool/locale"
LC_ALL=ko_KR.UTF-8 locale charmap 2>/dev/null | grep -qx UTF-8 || fail "the Korean locale does not load"

start_cups "$spool" || fail "no print server"
for q in Stopped Rejecting; do
    timeout 10 lpadmin -p "$q" -E -v "file://$spool/$q.pdf" -P "$CUPS_PPD" -o PageSize=A4 ||
        fail "no queue $q"
done
timeout 10 cupsdisable Stopped
timeout 10 cupsreject Rejecting

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export BOOK_E2E_SONG=0.1
words() { /usr/bin/python3 "$here/accessible_words.py" "$pid" "$1"; }
# Fails unless window $1's words hold each of the lines that follow.
has_words() {
    local title=$1 got w
    shift
    got=$(words "$title") || { miss "no window \"$title\" on the accessibility bus"; return; }
    for w in "$@"; do
        grep -qxF -- "$w" <<<"$got" || miss "\"$title\" has no \"$w\": $(tr '\n' ';' <<<"$got")"
    done
}
# The printer chosen in the setup dialog, as the list says.
chosen() { words "$1" | sed -n 's/^selected|//p' | head -1; }

# Locale, then the words each dialog must hold in it: the setup dialog's
# title, a state of each queue, the error box's button, the open dialog's
# (";" between them), then the setup dialog's.
check_language() {
    local lang=$1 setup=$2 stopped=$3 rejecting=$4 ok=$5 opener=$6
    shift 6
    LANG=$lang LC_ALL=$lang start_book "$bin"

    check_begin "$lang: the printer-setup dialog's words"
    keys "$main" ctrl+s
    dialog=$(find_window "$pid" "$setup") || { miss "no dialog \"$setup\""; check_end; return; }
    has_words "$setup" "$@"
    check_end

    check_begin "$lang: a stopped queue and one that turns jobs away"
    wait_for is_active "$dialog" || xdotool windowactivate --sync "$dialog"
    # The printers are listed by name: BookPDF, Rejecting, Stopped, then the file.
    xdotool key Home
    local seen="" p
    for _ in 1 2 3; do
        xdotool key Down
        sleep 0.2
        p=$(chosen "$setup")
        case $p in
            Stopped) has_words "$setup" "label|$stopped"; seen+=S ;;
            Rejecting) has_words "$setup" "label|$rejecting"; seen+=R ;;
        esac
    done
    [ "$seen" = RS ] || miss "the list went through \"$seen\", not Rejecting then Stopped"
    check_end

    # The rejecting queue as the printer of the run: its error box.
    check_begin "$lang: the error box's button"
    xdotool key Home Down Return
    wait_gone "$pid" "$setup" || miss "the setup dialog stays"
    keys "$main" ctrl+p
    if box=$(find_window "$pid" "별무리 정원 - 버슬 시집"); then
        has_words "별무리 정원 - 버슬 시집" "push button|$ok"
        keys "$box" Return
        wait_gone "$pid" "별무리 정원 - 버슬 시집" || miss "the error box stays"
    else
        miss "no error box for a queue that turns jobs away"
    fi
    check_end

    check_begin "$lang: the open-file dialog's words"
    xdotool windowactivate --sync "$main"
    xdotool key F3
    player=$(find_window "$pid" "$PLAYER_CAPTION") || fail "F3 showed no player"
    xdotool windowactivate --sync "$player"
    local before opened
    before=$(windows_of "$pid")
    xdotool key Return
    if opened=$(new_window "$pid" "$before"); then
        IFS=';' read -ra want <<<"$opener"
        has_words "$(name_of "$opened")" "${want[@]}"
        keys "$opened" Escape
    else
        miss "Enter in the player opened no dialog"
    fi
    check_end
    stop_book
}

check_language ko_KR.UTF-8 "인쇄 설정" "중지됨" "대기 중, 작업을 받지 않음" "확인" \
    "dialog|열기;label|다음에서 찾기:;label|파일 이름(N):;label|파일 형식:;push button|열기(O);push button|취소" \
    "dialog|인쇄 설정" "panel|프린터" "label|이름(N):" "label|상태:" "label|위치:" "label|설명:" \
    "panel|용지" "panel|방향" "radio button|세로(O)" "radio button|가로(L)" \
    "push button|찾아보기(B)..." "push button|확인" "push button|취소" "list item|파일로 인쇄 (PDF)"
check_language C.UTF-8 "Print Setup" "Stopped" "Idle, not accepting jobs" "OK" \
    "dialog|Open;label|Look in:;label|File name:;label|Files of type:;push button|Open;push button|Cancel" \
    "dialog|Print Setup" "panel|Printer" "label|Name:" "label|Status:" "label|Where:" "label|Comment:" \
    "panel|Paper" "panel|Orientation" "radio button|Portrait" "radio button|Landscape" \
    "push button|Browse..." "push button|OK" "push button|Cancel" "list item|Print to File (PDF)"
check_tally
