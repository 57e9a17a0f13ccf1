# A private PulseAudio sound server with one null sink, for the sound and media
# tests. Sourced, not run. Works as root without systemd or a sound card.
#
#   start_pulse RUNDIR   starts it under RUNDIR, makes "nullsink" the default
#                        sink and exports XDG_RUNTIME_DIR and PULSE_SERVER;
#                        returns non-zero (after showing the server's log) when
#                        the server does not come up within 10 s.
#   stop_pulse           stops what start_pulse started; safe to call twice.

source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

PULSE_PID=""
PULSE_MONITOR_PID=""
PULSE_LOG=""

_pulse_sink_latency_usec() {
    pactl list sinks 2>/dev/null | awk '/^[[:space:]]*Latency:/ {print $2; exit}'
}

start_pulse() {
    local rundir=${1:?start_pulse needs a run directory}
    # Keep a runtime directory the caller already chose (other tools share it).
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$rundir/xdg}"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    local home="$rundir/pulse-home"
    mkdir -p -m 700 "$home"
    PULSE_LOG="$rundir/pulse.log"
    # Clients find the server by this address alone, whatever their HOME or
    # runtime directory; anonymous access spares them the cookie.
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"

    # Its own HOME keeps the server's state and cookie out of the real one.
    HOME="$home" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
        --log-target="file:$PULSE_LOG" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
        -L "module-null-sink sink_name=nullsink rate=44100 channels=2" \
        </dev/null >/dev/null 2>&1 &
    PULSE_PID=$!

    local deadline=$((SECONDS + 10))
    until pactl info >/dev/null 2>&1; do
        if ! kill -0 "$PULSE_PID" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "start_pulse: the sound server did not start; its log:" >&2
            cat "$PULSE_LOG" >&2 2>/dev/null || true
            stop_pulse
            return 1
        fi
        sleep 0.05
    done
    pactl set-default-sink nullsink

    # With a reader on the monitor the sink runs in small blocks; without one
    # every new stream starts 1.4-1.9 s late.
    parec -d nullsink.monitor --raw --latency-msec=20 >/dev/null 2>&1 </dev/null &
    PULSE_MONITOR_PID=$!
    deadline=$((SECONDS + 10))
    local latency
    while :; do
        latency=$(_pulse_sink_latency_usec)
        [ -n "$latency" ] && [ "$latency" -lt 100000 ] 2>/dev/null && break
        if [ $SECONDS -ge $deadline ]; then
            echo "start_pulse: sink latency still ${latency:-unknown} us; sounds may start late" >&2
            break
        fi
        sleep 0.1
    done
    return 0
}

stop_pulse() {
    stop_process "$PULSE_MONITOR_PID"
    stop_process "$PULSE_PID"
    PULSE_MONITOR_PID=""
    PULSE_PID=""
}
