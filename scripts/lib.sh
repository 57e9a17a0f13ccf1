# Shared by the scripts beside it. Sourced, not run.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Installs the Debian packages of scripts/debian-packages.txt that are missing.
install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$ROOT/scripts/debian-packages.txt")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (once) and builds in build/, or in folder $1 with the CMake
# options that follow. Warnings are errors in CI.
build_book() {
    local dir=${1:-$BUILD} werror=OFF
    [ $# -gt 0 ] && shift
    [ "${CI:-}" = "true" ] && werror=ON
    if [ ! -f "$dir/build.ninja" ] || ! grep -q "BOOK_WERROR:BOOL=$werror" "$dir/CMakeCache.txt" 2>/dev/null; then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOOK_WERROR=$werror "$@"
    fi
    cmake --build "$dir"
}

# ---- the services the tests and benchmarks talk to
source "$ROOT/scripts/services/x.sh"
source "$ROOT/scripts/services/pulse.sh"
source "$ROOT/scripts/services/cups.sh"

RUNDIR=""
# Commands stop_services runs once the services are down and before RUNDIR
# goes: a script's own clean-up.
STOP_HOOKS=()

# Starts, under a fresh RUNDIR (/tmp/byeolmuri-NAME.*), an X server with
# openbox, a sound server with a null sink and a print server with a PDF
# queue, and stops them all again when the script ends, however it ends.
# Exports BOOK_TEST_DISPLAY (DISPLAY is unset: nothing reaches the caller's
# own display by mistake), XDG_RUNTIME_DIR and what pulse.sh and cups.sh
# export.
start_services() {
    local name=${1:?start_services needs a name}
    RUNDIR=$(mktemp -d "/tmp/byeolmuri-$name.XXXXXX")
    # The printing system's filters run as another user and write below it.
    chmod 711 "$RUNDIR"
    trap stop_services EXIT
    # An interrupted run still stops what it started.
    trap 'exit 130' INT
    trap 'exit 143' TERM
    start_x "$RUNDIR/x" openbox || return 1
    export BOOK_TEST_DISPLAY=$X_DISPLAY
    unset DISPLAY
    export XDG_RUNTIME_DIR="$RUNDIR/xdg"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    start_pulse "$RUNDIR" || return 1
    start_cups "$RUNDIR/print" || return 1
}

stop_services() {
    local hook
    # cupsd and the sound server are children of this shell: stopped before
    # the wait below, which would wait for them for ever.
    stop_cups || true
    stop_pulse || true
    stop_x || true
    wait 2>/dev/null || true
    for hook in "${STOP_HOOKS[@]}"; do "$hook" || true; done
    [ -z "$RUNDIR" ] || rm -rf "$RUNDIR"
    RUNDIR=""
}

# Runs CTest in build folder $1 with the time limit $2 (seconds) for each
# test, the rest of the arguments going to CTest, with the services above
# required: a test that finds one missing fails instead of skipping.
run_ctest() {
    local build=$1 limit=$2
    shift 2
    export BOOK_REQUIRE_SOUND=1 BOOK_REQUIRE_PRINTING=1
    (cd "$build" && ctest --output-on-failure --timeout "$limit" "$@")
}
