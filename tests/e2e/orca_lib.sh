# A real screen reader for the end-to-end tests: Orca with its speech caught
# in a file, on a session bus and an accessibility bus of its own. Sourced by
# a script that runs inside dbus-run-session, after lib.sh.
#
#   start_orca DIR   private HOME in DIR, speech-dispatcher with a module that
#                    writes every utterance as a line of DIR/speech.txt, then
#                    Orca; returns once Orca speaks.
#   mark             later waits look only at what is said from now on
#   since_mark       what Orca has said since the mark, one utterance a line
#   wait_said [-t S] PATTERN   waits (15 s, or S) for an utterance since the
#                    mark that matches the extended regular expression
#   braille_mark     later braille waits look only at lines brailled from now on
#   since_braille    Orca's braille lines since that mark, one a line
#   wait_brailled [-t S] PATTERN   waits (15 s, or S) for a braille line since
#                    the mark that matches the extended regular expression
#   stop_orca

ORCA_DIR=""
ORCA_PID=""
ORCA_BUS_PID=""
ORCA_SPEECHD_PID=""
ORCA_MARK=0
ORCA_BRAILLE_MARK=0

_no_orca() { ! pgrep -x orca >/dev/null; }

start_orca() {
    ORCA_DIR=$1
    # Orca refuses to run twice for one user: runs side by side take turns.
    exec {ORCA_LOCK_FD}>"${TMPDIR:-/tmp}/byeolmuri-orca-$(id -u).lock"
    flock -w 900 "$ORCA_LOCK_FD" || { echo "another Orca run holds the lock" >&2; return 1; }
    # Orca refuses to start while any Orca of the user is left, even one
    # that is still ending (a run that let go of the lock, or one without it).
    wait_for -t 300 _no_orca || { echo "another Orca does not end: $(pgrep -a -x orca)" >&2; return 1; }
    local conf=$ORCA_DIR/home/.config/speech-dispatcher
    mkdir -p "$conf/modules"
    : >"$ORCA_DIR/speech.txt"
    # The module's "synthesiser" appends the text it is given to the file,
    # one utterance a line, a line break inside it written as " | ".
    printf '%s\n' '#!/bin/sh' \
        "printf '%s' \"\$1\" | sed -z 's/\\n/ | /g' >>\"$ORCA_DIR/speech.txt\"" \
        "echo >>\"$ORCA_DIR/speech.txt\"" >"$ORCA_DIR/catch"
    chmod +x "$ORCA_DIR/catch"
    # The module strips nothing that the book says ("`" it never does).
    printf '%s\n' \
        "GenericExecuteSynth \"$ORCA_DIR/catch \\'\$DATA\\'\"" \
        'GenericStripPunctChars "`"' \
        'GenericLanguage "ko" "ko" "utf-8"' \
        'GenericLanguage "en" "en" "utf-8"' \
        'AddVoice "ko" "MALE1" "ko"' \
        'AddVoice "en" "MALE1" "en"' >"$conf/modules/tofile.conf"
    printf '%s\n' \
        'AddModule "tofile" "sd_generic" "tofile.conf"' \
        'DefaultModule tofile' \
        'AudioOutputMethod "libao"' >"$conf/speechd.conf"
    export HOME=$ORCA_DIR/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_RUNTIME_DIR=$ORCA_DIR/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR/speech-dispatcher"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    ORCA_BUS_PID=$!
    wait_for -t 15 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1 || { echo "no accessibility bus" >&2; return 1; }
    # Started here, not by Orca: it refuses a locale that is not installed,
    # and Orca runs in English (en_US), which this machine has no locale for.
    LANG=C.UTF-8 speech-dispatcher -s -t 0 -C "$conf" -L "$ORCA_DIR" \
        -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" >"$ORCA_DIR/speechd.out" 2>&1 &
    ORCA_SPEECHD_PID=$!
    wait_for -t 15 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
        { echo "no speech server: $(cat "$ORCA_DIR/speechd.out")" >&2; return 1; }
    # The debug output goes to a terminal, which Orca writes at once (a
    # file it writes in late blocks).
    LANG=en_US.UTF-8 script -qfc "/usr/bin/orca --debug-file=/dev/tty" "$ORCA_DIR/orca.log" >/dev/null 2>&1 &
    ORCA_PID=$!
    # Orca greets the reader once it runs ("Screen reader on"); on a loaded
    # machine that has taken up to 10 s.
    wait_for -t 60 test -s "$ORCA_DIR/speech.txt" ||
        { echo "Orca said nothing; the end of its log:" >&2; tail -20 "$ORCA_DIR/orca.log" >&2; return 1; }
}

stop_orca() {
    local p
    # Orca runs under `script`: its own process is the child.
    if [ -n "$ORCA_PID" ]; then
        for p in $(pgrep -P "$ORCA_PID" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
    fi
    for p in $ORCA_PID $ORCA_SPEECHD_PID $ORCA_BUS_PID; do
        kill "$p" 2>/dev/null || true
    done
    # The next run may start its Orca once this one has ended.
    [ -z "$ORCA_PID" ] || wait_for -t 10 _no_orca || true
    ORCA_PID=""
    ORCA_SPEECHD_PID=""
    ORCA_BUS_PID=""
    if [ -n "${ORCA_LOCK_FD:-}" ]; then
        exec {ORCA_LOCK_FD}>&-
        ORCA_LOCK_FD=""
    fi
}

mark() { ORCA_MARK=$(wc -l <"$ORCA_DIR/speech.txt"); }
since_mark() { tail -n +"$((ORCA_MARK + 1))" "$ORCA_DIR/speech.txt"; }
_said_now() { since_mark | grep -qE -- "$1"; }
wait_said() {
    # Orca falls seconds behind on a loaded machine; a step heard in time
    # returns at once.
    local t=15
    if [ "$1" = -t ]; then
        t=$2
        shift 2
    fi
    wait_for -t "$t" _said_now "$1"
}

# What Orca would show on a braille display: every line it writes is in its
# debug log as BRAILLE LINE:  '...' (the terminal's log ends lines in CR LF).
# A line with a line break in it is written over several lines of the log:
# it is given here as one, the break a blank.
braille_lines() {
    tr -d '\r' <"$ORCA_DIR/orca.log" 2>/dev/null | awk '
        on { line = line " " $0 }
        !on && /BRAILLE LINE:  \x27/ { on = 1; line = $0; sub(/^.*BRAILLE LINE:  \x27/, "", line) }
        on && /\x27$/ { sub(/\x27$/, "", line); print line; on = 0 }'
}
braille_mark() { ORCA_BRAILLE_MARK=$(braille_lines | wc -l); }
since_braille() { braille_lines | tail -n +"$((ORCA_BRAILLE_MARK + 1))"; }
_brailled_now() { since_braille | grep -qE -- "$1"; }
wait_brailled() {
    local t=15
    if [ "$1" = -t ]; then
        t=$2
        shift 2
    fi
    wait_for -t "$t" _brailled_now "$1"
}
