# A private CUPS print server with one PDF queue, for the printing tests.
# Sourced, not run. Works as root without systemd; leaves /etc/cups and the
# system's own print server alone, so several test runs can share a machine.
#
#   start_cups RUNDIR   starts cupsd with its configuration, spool and socket
#                       under RUNDIR/cups, creates the queue BookPDF (Generic
#                       PDF driver, A4) that writes each job to
#                       RUNDIR/BookPDF.pdf, makes it the default and exports
#                       CUPS_SERVER (the socket) and BOOK_CUPS_DIR; RUNDIR
#                       becomes passable for the filters' user; returns
#                       non-zero (after showing the server's log) when the
#                       server is not ready within 10 s.
#   start_cups_server DIR
#                       only the server, without queues, configured under DIR;
#                       sets CUPS_PID and writes it to DIR/cupsd.pid.
#   cups_write_config DIR
#                       only the configuration: run
#                       cupsd -f -c DIR/conf/cupsd.conf -s DIR/conf/cups-files.conf
#                       and reach it at CUPS_SERVER=DIR/cups.sock.
#   stop_cups           removes every queue start_cups created, stops the
#                       server; safe to call twice.

source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

CUPS_PID=""
CUPS_DIR=""
CUPS_QUEUES=()
CUPS_PPD=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

# Filters run as the unprivileged "lp" user: the spool and temporary folders
# must be reachable by it, the rest may stay private.
cups_write_config() {
    local dir=$1
    mkdir -p "$dir"/{conf,spool,cache,state,tmp,log}
    chmod 0755 "$dir" "$dir/conf"
    chmod 0710 "$dir/spool"
    chmod 1777 "$dir/tmp"
    chgrp lp "$dir/spool" 2>/dev/null || true
    cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root lpadmin
EOF
    # Only a local socket, no network port, no browsing, no authentication:
    # nothing outside this machine's tests can reach it.
    cat >"$dir/conf/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
# A failing filter fails its job, not the queue the next tests print on.
ErrorPolicy abort-job
Browsing No
WebInterface No
DefaultShared No
IdleExitTimeout 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# Ready when the scheduler answers on its socket.
start_cups_server() {
    local dir=${1:?start_cups_server needs a directory}
    CUPS_DIR=$dir
    cups_write_config "$dir"
    /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    local pid=$!
    CUPS_PID=$pid
    echo "$pid" >"$dir/cupsd.pid"
    local deadline=$((SECONDS + 10))
    # lpstat -r exits 0 even when the scheduler is down: compare its text.
    until [ "$(CUPS_SERVER="$dir/cups.sock" timeout 2 lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
        if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "start_cups_server: cupsd did not start; its log:" >&2
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            stop_cups
            return 1
        fi
        sleep 0.05
    done
}

start_cups() {
    local rundir=${1:?start_cups needs a run directory}
    mkdir -p "$rundir"
    # The spool lies inside: filters must be able to pass through.
    chmod a+x "$rundir"
    start_cups_server "$rundir/cups" || return 1
    export CUPS_SERVER="$rundir/cups/cups.sock"
    export BOOK_CUPS_DIR="$rundir"
    # A queue without a driver reports "completed" and writes nothing.
    if ! timeout 10 lpadmin -p BookPDF -E -v "file://$rundir/BookPDF.pdf" -P "$CUPS_PPD" \
        -o PageSize=A4 -o printer-is-shared=false; then
        echo "start_cups: cannot create the queue BookPDF" >&2
        stop_cups
        return 1
    fi
    CUPS_QUEUES+=(BookPDF)
    timeout 10 lpadmin -d BookPDF
    # The tests choose their printer through the server alone.
    unset PRINTER LPDEST
    return 0
}

stop_cups() {
    local q
    if [ -n "$CUPS_PID" ] && kill -0 "$CUPS_PID" 2>/dev/null; then
        # Queues the tests added are removed as well as ours.
        for q in $(CUPS_SERVER="$CUPS_DIR/cups.sock" timeout 5 lpstat -e 2>/dev/null) "${CUPS_QUEUES[@]}"; do
            CUPS_SERVER="$CUPS_DIR/cups.sock" timeout 5 lpadmin -x "$q" 2>/dev/null || true
        done
    fi
    CUPS_QUEUES=()
    stop_process "$CUPS_PID"
    CUPS_PID=""
    unset CUPS_SERVER BOOK_CUPS_DIR
}
