# Shared by scripts/setup and scripts/test.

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
