# Shared by scripts/setup, scripts/test and scripts/run.

repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# True when this host executes 32-bit x86 programs natively (the 32-bit Wine
# loader starts). Some virtual machines run 64-bit code only; a 32-bit program
# under a user-mode emulator registered with binfmt_misc is too slow to test with.
host_runs_32bit() {
    [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return 1
    [ -x /usr/lib/wine/wine ] || return 1
    timeout 20 /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The build whose test programs run under Wine on this host.
wine_test_preset() {
    if host_runs_32bit; then echo win32; else echo win64; fi
}

wine_loader_for() {
    if [ "$1" = win64 ]; then echo /usr/lib/wine/wine64; else echo /usr/lib/wine/wine; fi
}

# The Windows architecture of a build's Wine prefix: the 32-bit build runs in
# a 32-bit prefix, as on the 32-bit Windows it ships for (a 32-bit program in
# a 64-bit prefix meets 64-bit system processes, unlike on its target).
wine_arch_for() {
    if [ "$1" = win64 ]; then echo win64; else echo win32; fi
}

# The architecture a prefix was made for (win32 or win64); empty when there
# is no prefix yet.
wine_prefix_arch() {
    # Empty (and still success) when there is no prefix yet.
    [ -f "$1/system.reg" ] || return 0
    sed -n 's/^#arch=//p' "$1/system.reg" | head -n 1
}

# configure_and_build <preset> [cmake build args...]
configure_and_build() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)" "$@"
}

# True when a wineserver already serves the prefix (its socket answers).
wineserver_running() {
    local id dir
    id=$(stat -c '%d %i' "$1" 2>/dev/null) || return 1
    # shellcheck disable=SC2086
    dir="/tmp/.wine-$(id -u)/server-$(printf '%x-%x' $id)"
    [ -S "$dir/socket" ]
}

# start_wine_session <preset>: a display for windowed programs and one
# wineserver kept alive for the whole run, both ours alone. Sets DISPLAY and
# WINE_SESSION_PREFIX; stop_wine_session stops both.
start_wine_session() {
    local preset=$1 root display
    root=$(repo_root)
    WINE_SESSION_PREFIX="$root/build/$preset/wineprefix"
    # Xvfb picks a free display itself and writes its number to a file, so
    # that runs started side by side never share a display.
    local displayfile
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    WINE_SESSION_XVFB=$!
    for _ in $(seq 100); do
        display=$(head -n 1 "$displayfile")
        [ -n "$display" ] && break
        sleep 0.1
    done
    rm -f "$displayfile"
    [ -n "$display" ] || { echo "test: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$display"
    WINE_SESSION_OWN_SERVER=
    if ! wineserver_running "$WINE_SESSION_PREFIX"; then
        WINEPREFIX="$WINE_SESSION_PREFIX" wineserver -p
        WINE_SESSION_OWN_SERVER=1
    fi
    # Start Wine's own background services now, detached from any program's
    # output: started by the first test they would hold its output pipe open
    # and ctest would wait for them.
    WINEPREFIX="$WINE_SESSION_PREFIX" "$root/scripts/wine-run" "$WINE_SESSION_PREFIX" \
        "$(basename "$(wine_loader_for "$preset")")" cmd /c exit </dev/null >/dev/null 2>&1
}

stop_wine_session() {
    if [ -n "${WINE_SESSION_OWN_SERVER:-}" ]; then
        WINEPREFIX="$WINE_SESSION_PREFIX" wineserver -k 2>/dev/null
        WINEPREFIX="$WINE_SESSION_PREFIX" timeout 20 wineserver -w 2>/dev/null
        # Every Wine process of the session ends with its server; say so if one did not.
        local left
        left=$(grep -lzx "WINEPREFIX=$WINE_SESSION_PREFIX" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | paste -sd,)
        [ -n "$left" ] && left=$(ps -o pid=,args= -p "$left" | grep -E '\.exe|wineserver')
        [ -n "$left" ] && printf 'test: Wine processes left running after the session:\n%s\n' "$left" >&2
    fi
    [ -n "${WINE_SESSION_XVFB:-}" ] && kill "$WINE_SESSION_XVFB" 2>/dev/null
    return 0
}
