# Shared by the service scripts. Sourced, not run.

# Stops a process of this shell: asks it to end, gives it 5 s, then kills it.
# Does nothing for an empty pid.
stop_process() {
    local pid=$1 deadline
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    deadline=$((SECONDS + 5))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
