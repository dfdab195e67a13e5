# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Shared by the scripts in this folder: where things are, the X display and the Wine environment.
# Source it; it defines variables and functions and runs nothing else.

TAVRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAVRO_BUILD=$TAVRO_ROOT/build
TAVRO_BUILD_NATIVE=$TAVRO_BUILD/native
TAVRO_BUILD_WIN64=$TAVRO_BUILD/win64
TAVRO_BUILD_WIN32=$TAVRO_BUILD/win32
TAVRO_BUILD_FUZZ=$TAVRO_BUILD/fuzz
TAVRO_TOOLCHAIN=$TAVRO_ROOT/cmake/mingw-w64-x86_64.cmake
TAVRO_TOOLCHAIN32=$TAVRO_ROOT/cmake/mingw-w64-i686.cmake
# One build type for the Windows build folder, whichever script configures it first: optimised, with line tables for
# backtraces. (tavro.exe itself is built small and stripped whatever the type.)
TAVRO_WIN_BUILD_TYPE=RelWithDebInfo

# The main window's title, by which the scripts find it on the display.
TAVRO_WINDOW_TITLE='蓝杉定时器V1.0.1'

tavro_say() { printf '[tavro] %s\n' "$*" >&2; }

# Whether this machine's kernel runs 32-bit x86 programs, which Wine's 32-bit half is made of. Some virtual
# machines' kernels run none. Tried with the smallest such program: an ELF header, one segment, and exit(0).
tavro_runs_32bit() {
    local probe=$TAVRO_BUILD/probe-i386
    if [ ! -x "$probe" ]; then
        mkdir -p "$TAVRO_BUILD"
        printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'\
'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00'\
'\x00\x10\x00\x00\x31\xdb\xb8\x01\x00\x00\x00\xcd\x80' >"$probe"
        chmod +x "$probe"
    fi
    "$probe" 2>/dev/null
}
tavro_err() {
    printf '[tavro] error: %s\n' "$*" >&2
    return 1
}
tavro_die() {
    tavro_err "$@"
    exit 1
}

# ---------------------------------------------------------------------------------------------------------------
# Rights

tavro_cap_in() { (((0x$1 >> $2) & 1)); } # mask (hex, as /proc shows it), bit

TAVRO_CAP_SETPCAP=8 TAVRO_CAP_SYS_BOOT=22 TAVRO_CAP_SYS_TIME=25

# The programs here shut computers down and set clocks. Whatever a test or a run gets wrong, it must not reach this
# machine's: every script calls this first, with its own arguments, and runs again without the capabilities to set
# the clock and to reboot, dropped from the bounding set too, so that nothing it starts (a setuid program, a
# container) can take them back. A process that holds neither and may not drop them (an ordinary user's) goes on as
# it is: it has nothing to drop.
tavro_drop_rights() { # the script's arguments
    local caps bnd eff
    caps=$(awk '$1 == "CapBnd:" || $1 == "CapEff:" {print $2}' /proc/self/status 2>/dev/null)
    { read -r eff && read -r bnd; } <<<"$caps" || tavro_die "cannot read this process's capabilities"
    if tavro_cap_in "$eff" $TAVRO_CAP_SYS_TIME || tavro_cap_in "$eff" $TAVRO_CAP_SYS_BOOT ||
        { tavro_cap_in "$eff" $TAVRO_CAP_SETPCAP &&
            { tavro_cap_in "$bnd" $TAVRO_CAP_SYS_TIME || tavro_cap_in "$bnd" $TAVRO_CAP_SYS_BOOT; }; }; then
        # Run again by the drop below and still holding them: the drop did not take, and nothing may run so.
        [ "${TAVRO_RIGHTS_DROPPED:-}" != "$$" ] || tavro_die "could not drop CAP_SYS_TIME and CAP_SYS_BOOT"
        command -v setpriv >/dev/null || tavro_die "setpriv (util-linux) is needed to drop CAP_SYS_TIME"
        TAVRO_RIGHTS_DROPPED=$$ exec setpriv --bounding-set=-sys_time,-sys_boot --inh-caps=-sys_time,-sys_boot -- \
            "$0" "$@"
    fi
}

# A process's descendants, parents first.
# shellcheck disable=SC2013 # the children file is one line of PIDs
tavro_descendants() { # pid
    local queue=("$1") p child
    while [ ${#queue[@]} -gt 0 ]; do
        p=${queue[0]}
        queue=("${queue[@]:1}")
        for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do
            echo "$child"
            queue+=("$child")
        done
    done
}

# ---------------------------------------------------------------------------------------------------------------
# Building

# Every build folder of the scripts compiles through ccache, into one cache kept outside the clone beside the root
# file systems ($TAVRO_CCACHE_DIR, default /var/cache/tavro/ccache; build/ccache where that cannot be written), so
# that a fresh clone on this machine, and the Qt 5 build inside its root file system, compile only what changed.
tavro_ccache_dir() {
    local dir=${TAVRO_CCACHE_DIR:-/var/cache/tavro/ccache}
    if ! mkdir -p "$dir" 2>/dev/null || [ ! -w "$dir" ]; then
        dir=$TAVRO_BUILD/ccache
        mkdir -p "$dir" || return 1
    fi
    echo "$dir"
}

# CMake's arguments that make ccache the compilers' launcher, one a line (nothing where ccache is missing). Paths
# inside the clone are hashed relative to it and the build folder's own path not at all, so that clones at other
# paths hit the same entries; the precompiled headers of the Linux program's build are cached only where their
# sloppiness is allowed. The settings go into the launcher, so that a build by hand in the folder uses them too.
tavro_ccache_args() {
    local dir launcher
    command -v ccache >/dev/null && dir=$(tavro_ccache_dir) || return 0
    launcher="env;CCACHE_DIR=$dir;CCACHE_BASEDIR=$TAVRO_ROOT;CCACHE_NOHASHDIR=1"
    launcher+=";CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
    printf '%s\n' "-DCMAKE_C_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"
}

# Runs a command with its output shown and kept in build/logs/<name>.log; returns the command's status.
tavro_logged() { # log name, command...
    local log=$TAVRO_BUILD/logs/$1.log
    shift
    mkdir -p "$TAVRO_BUILD/logs"
    "$@" 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
}

# Configures a build folder once, with ccache; after that Ninja runs CMake again by itself when a CMakeLists.txt or a
# globbed folder changes.
tavro_configure() { # build folder, cmake arguments...
    local dir=$1 ccache
    shift
    if [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ]; then
        return 0
    fi
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    mapfile -t ccache < <(tavro_ccache_args)
    cmake -S "$TAVRO_ROOT" -B "$dir" -G Ninja "${ccache[@]}" "$@"
}

# ---------------------------------------------------------------------------------------------------------------
# X display

tavro_display_works() { [ -n "${1:-}" ] && xdpyinfo -display "$1" >/dev/null 2>&1; }

TAVRO_XVFB_PID=

# Keeps a working $DISPLAY, or starts Xvfb on a free display number and exports it. Numbers from 100 up stay clear
# of the ones people pick by hand; if another run takes the same number first, Xvfb fails and the next is tried.
# -noreset: an X server resets when its last client leaves, and refuses connections meanwhile; between two programs
# (the check here and the first Wine program, say) that would fail the second.
tavro_ensure_display() {
    if tavro_display_works "${DISPLAY:-}"; then
        return 0
    fi
    command -v Xvfb >/dev/null || tavro_err "Xvfb is not installed (run scripts/deps)" || return 1
    mkdir -p "$TAVRO_BUILD"
    local log="$TAVRO_BUILD/xvfb.log" n i
    for ((n = 100; n < 200; n++)); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$log" 2>&1 &
        TAVRO_XVFB_PID=$!
        for ((i = 0; i < 200; i++)); do
            # Alive after answering: the display is ours, not another run's that won the race for the number.
            if tavro_display_works ":$n" && kill -0 "$TAVRO_XVFB_PID" 2>/dev/null; then
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$TAVRO_XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        tavro_stop_display
    done
    cat "$log" >&2
    tavro_err "could not start Xvfb"
}

# Stops the Xvfb this shell started, if any; a display that was already there is left alone.
tavro_stop_display() {
    if [ -n "$TAVRO_XVFB_PID" ]; then
        kill "$TAVRO_XVFB_PID" 2>/dev/null || true
        wait "$TAVRO_XVFB_PID" 2>/dev/null || true
        TAVRO_XVFB_PID=
    fi
}

# Waits for the program's main window to show on $DISPLAY, lets its first clock tick fill the bottom line, and saves
# the window's part of the screen as build/screenshots/<name>.png. Fails at once when the program ends first.
tavro_screenshot_window() { # pid, the program's name, its log, seconds to wait, seconds to settle, picture's name
    local pid=$1 program=$2 log=$3 wait_seconds=$4 settle=$5 shot=$TAVRO_BUILD/screenshots/$6.png line='' i size place
    for ((i = 0; i < wait_seconds * 20; i++)); do
        line=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$TAVRO_WINDOW_TITLE\":" | head -n1 || true)
        [ -n "$line" ] && break
        kill -0 "$pid" 2>/dev/null || tavro_die "$program ended before showing its window (see $log)"
        sleep 0.05
    done
    [ -n "$line" ] || tavro_die "the window did not appear within $wait_seconds s"
    sleep "$settle"
    # "  459x330+50+50  +50+50": the size, then the place relative to the root window.
    size=$(awk '{for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) {split($i, a, "+"); print a[1]; exit}}' <<<"$line")
    place=$(awk '{print $NF}' <<<"$line")
    mkdir -p "$(dirname "$shot")"
    import -display "$DISPLAY" -window root -crop "${size}${place}" +repage "$shot"
    tavro_say "screenshot of the main window: $shot"
}

# The end of a run: on a display of the script's own (Xvfb), the program ends with the script, whose exit trap stops
# both; on the user's display it keeps running until the user ends it, and the script with it.
tavro_keep_running() { # pid, what to call the program
    [ -z "$TAVRO_XVFB_PID" ] || return 0
    tavro_say "$2 is running on $DISPLAY; it ends when you choose 退出 or close it"
    trap - EXIT
    wait "$1"
}

# ---------------------------------------------------------------------------------------------------------------
# Wine

tavro_has_zh_locale() { locale -a 2>/dev/null | grep -qixE 'zh_CN\.utf-?8'; }

# Exports the environment every Wine process of this project runs with.
tavro_wine_env() {
    export WINEPREFIX="${TAVRO_WINEPREFIX:-$TAVRO_BUILD/wineprefix}"
    # Wine takes only an absolute prefix.
    case "$WINEPREFIX" in /*) ;; *) WINEPREFIX=$PWD/$WINEPREFIX ;; esac
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    # Without a sound card Wine finds no audio device and playing music fails: an ALSA null device swallows the
    # sound. It comes through the environment, from a file of the build folder; the user's home is left alone, and
    # a machine with a card keeps its own.
    if ! ls /proc/asound/card[0-9]* >/dev/null 2>&1 && [ -f /usr/share/alsa/alsa.conf ]; then
        local alsa=$TAVRO_BUILD/alsa-null.conf
        if [ ! -f "$alsa" ]; then
            mkdir -p "$TAVRO_BUILD"
            printf '%s\n' 'pcm.!default { type null }' 'ctl.!default { type hw card 0 }' >"$alsa"
        fi
        export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$alsa"
    fi
    # Wine takes the Windows user's language and code page from the Unix locale. The program's users run Chinese
    # Windows, so that is the default (without a Chinese locale Wine would show boxes, and the shell would warn on
    # every command); TAVRO_LOCALE runs Wine as another user's Windows, C.UTF-8 for an English one.
    if [ -n "${TAVRO_LOCALE:-}" ]; then
        export LANG=$TAVRO_LOCALE LC_ALL=$TAVRO_LOCALE
    elif tavro_has_zh_locale; then
        export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
    fi
    # Debian puts the real binaries in /usr/lib/wine; calling them directly skips a wrapper script per call.
    if [ -x /usr/lib/wine/wine64 ]; then
        TAVRO_WINE=/usr/lib/wine/wine64
        export WINELOADER="${WINELOADER:-/usr/lib/wine/wine64}"
    else
        TAVRO_WINE=$(command -v wine64 || command -v wine) || tavro_die "Wine is not installed (run scripts/deps)"
    fi
    if [ -x /usr/lib/wine/wineserver64 ]; then
        TAVRO_WINESERVER=/usr/lib/wine/wineserver64
    else
        TAVRO_WINESERVER=$(command -v wineserver) || tavro_die "wineserver is not installed (run scripts/deps)"
    fi
}

# Ready: made whole, and, where Wine's 32-bit half is installed and can run, with the 32-bit system files that
# 32-bit programs need (a prefix made before wine32 came has none, and is brought up to date).
tavro_wine_ready() {
    [ -f "$WINEPREFIX/.tavro-ready" ] || return 1
    [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] || [ ! -x /usr/lib/wine/wine ] || ! tavro_runs_32bit
}

# The loader for a Windows program: Wine's 32-bit one for a 32-bit program (from Debian's wine32, through
# multiarch), the 64-bit one for anything else. The program's machine is read from its PE header.
tavro_wine_for() { # program
    local at machine
    at=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    machine=$( [ -n "$at" ] && od -An -tx2 -j$((at + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
    if [ "$machine" = 014c ] && [ -x /usr/lib/wine/wine ] && tavro_runs_32bit; then
        echo /usr/lib/wine/wine
    else
        echo "$TAVRO_WINE"
    fi
}

# Wine draws the title bar's buttons with its own Marlett font (Debian's fonts-wine). Debian's Wine 8 looks for
# its fonts only in the prefix's Fonts folder, which wineboot leaves empty: without a copy there the buttons show
# as the letters "0", "1" and "r". Copies only what is missing.
tavro_wine_fonts() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ] || return 0
    [ -f "$fonts/marlett.ttf" ] && return 0
    cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
}

# Creates the prefix once. The lock lets parallel callers (ctest -j) wait for the one that creates it; the marker
# is written last, so an interrupted setup is simply done again.
tavro_ensure_wine_prefix() {
    if tavro_wine_ready; then
        tavro_wine_fonts
        return 0
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    local lockfd log="$WINEPREFIX.setup.log"
    exec {lockfd}>"$WINEPREFIX.lock"
    if ! flock -w 600 "$lockfd"; then
        exec {lockfd}>&-
        tavro_err "another setup of $WINEPREFIX has held its lock for 10 minutes"
        return 1
    fi
    if ! tavro_wine_ready && [ -n "${TAVRO_WINEPREFIX_SEED:-}" ] && (WINEPREFIX=$TAVRO_WINEPREFIX_SEED tavro_wine_ready); then
        # A copy of a prefix that is ready takes a second or two where making one takes fifteen. Its registry is
        # saved by its wineserver through whole-file replacements, so a copy taken while it runs is consistent.
        tavro_say "copying the Wine prefix $TAVRO_WINEPREFIX_SEED to $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        if ! cp -a "$TAVRO_WINEPREFIX_SEED" "$WINEPREFIX" {lockfd}>&-; then
            rm -rf "$WINEPREFIX"
            exec {lockfd}>&-
            tavro_err "could not copy the Wine prefix $TAVRO_WINEPREFIX_SEED"
            return 1
        fi
    fi
    if ! tavro_wine_ready; then
        tavro_say "creating the Wine prefix $WINEPREFIX"
        # The setup's processes must not inherit the lock's descriptor, or a lingering one would keep it locked.
        # The settings go in with one program. A program that Wine starts once the virtual desktop is named has
        # to make the desktop first, and on a busy machine such a start can fail, so the setup starts none.
        local settings=$WINEPREFIX.setup.reg
        # A virtual desktop: without a window manager hidden windows stall, and it gives the tray a taskbar. A
        # crashing test prints its backtrace and ends instead of waiting on a dialog until the timeout.
        printf '%s\r\n' 'REGEDIT4' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1024x768"' '' \
            '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' >"$settings"
        if ! {
            "$TAVRO_WINE" wineboot -i &&
                "$TAVRO_WINE" reg import "Z:${settings//\//\\}" &&
                "$TAVRO_WINESERVER" -w
        } </dev/null >"$log" 2>&1 {lockfd}>&-; then
            cat "$log" >&2
            exec {lockfd}>&-
            tavro_err "could not create the Wine prefix $WINEPREFIX"
            return 1
        fi
        tavro_wine_fonts
        touch "$WINEPREFIX/.tavro-ready"
    fi
    exec {lockfd}>&-
}

# Keeps the prefix's wineserver (and with it Wine's own services) alive for a while after the last program ends,
# so the next program of a test run starts in a tenth of a second instead of a second. It exits by itself
# ($TAVRO_WINE_PERSIST seconds after the last program; 0 ends it with the program).
# Wine's own processes start with the first program a fresh server sees and live as long as the server, holding that
# program's stderr open; ctest would wait for them to let go. So when this call is the one that starts the server,
# it also starts them, with nothing of ours open. The lock keeps parallel callers from slipping in between.
tavro_wine_keep_warm() {
    local lockfd rc=0 persist=${TAVRO_WINE_PERSIST:-30}
    exec {lockfd}>"$WINEPREFIX.lock"
    # Only a speed-up: if the lock is stuck, go on without it.
    flock -w 60 "$lockfd" || true
    # The lock's descriptor must not go with them: they would hold the lock for as long as they live.
    "$TAVRO_WINESERVER" -p"$persist" </dev/null >/dev/null 2>&1 {lockfd}>&- || rc=$?
    if [ $rc -eq 0 ] && [ "$persist" != 0 ]; then
        "$TAVRO_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 {lockfd}>&- || true
    fi
    exec {lockfd}>&-
}

# Ends every Wine process of this project's prefix (and only of it).
tavro_stop_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$TAVRO_WINESERVER" -k >/dev/null 2>&1 || true
        "$TAVRO_WINESERVER" -w >/dev/null 2>&1 || true
    fi
}

# Keeps a development copy of the program off the network beyond this machine: its echo and its time page are
# settings, pointed at the loopback here unless the settings file already names them. A missing file is written as
# the program's own first start would write it (the current minute), plus the two hosts.
tavro_local_hosts() { # settings file
    local file=$1
    if [ ! -f "$file" ]; then
        printf '[config]\r\nyears=%s\r\nmonth=%s\r\nday=%s\r\nhour=%s\r\nmin=%s\r\n' \
            "$(date +%Y)" "$(date +%-m)" "$(date +%-d)" "$(date +%-H)" "$(date +%-M)" >"$file"
    fi
    # The program's own files end with its one section, so appending puts the keys inside it.
    grep -qi '^ *pinghost *=' "$file" || printf 'pinghost=127.0.0.1\r\n' >>"$file"
    grep -qi '^ *timehost *=' "$file" || printf 'timehost=127.0.0.1\r\n' >>"$file"
}
