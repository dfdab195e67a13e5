# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Shared by the scripts that build and run the Linux program. Source it after lib.sh.

TAVRO_BUILD_LINUX=$TAVRO_BUILD/linux
TAVRO_BUILD_LINUX_ARM64=$TAVRO_BUILD/linux-arm64
TAVRO_LINUX_TARGETS=(tavro tavro_icon_pngs tavro_changelog tavro_manpages)
# The core's and the network code's own tests, which build/linux builds too: the one build for this machine.
TAVRO_HOST_TEST_TARGETS=(core_tests net_tests)

# Configures build/linux once and builds the given targets. Release: the same build is packaged, and its tests (the
# core's, the network code's and the Linux program's) test the code that ships.
tavro_build_linux() { # targets...
    tavro_configure "$TAVRO_BUILD_LINUX" -DCMAKE_BUILD_TYPE=Release -DTAVRO_QT=ON >/dev/null || return 1
    cmake --build "$TAVRO_BUILD_LINUX" -j "${TAVRO_JOBS:-2}" --target "$@"
}

# The same for arm64 in build/linux-arm64, cross-built with Debian's multiarch packages; its programs run here under
# qemu-user (the toolchain file makes it CMake's emulator). TAVRO_ARM64_BUILD_JOBS, if set, caps its build jobs
# (scripts/test builds it on one core beside the other builds).
tavro_build_linux_arm64() { # targets...
    tavro_configure "$TAVRO_BUILD_LINUX_ARM64" -DCMAKE_BUILD_TYPE=Release -DTAVRO_QT=ON \
        -DCMAKE_TOOLCHAIN_FILE="$TAVRO_ROOT/cmake/aarch64-linux-gnu.cmake" >/dev/null || return 1
    cmake --build "$TAVRO_BUILD_LINUX_ARM64" -j "${TAVRO_ARM64_BUILD_JOBS:-${TAVRO_JOBS:-2}}" --target "$@"
}

# Packs the .deb of a build folder (build/linux unless named) into dist/ and prints its path. CPack works in the
# build folder, so that builds for two processors may pack at once.
tavro_pack_linux() { # [build folder]
    local dir=${1:-$TAVRO_BUILD_LINUX} deb
    rm -rf "$dir/cpack"
    (cd "$dir" && cpack -B "$dir/cpack" >"$dir/cpack.log" 2>&1) || {
        cat "$dir/cpack.log" >&2
        return 1
    }
    deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$dir/cpack.log" | tail -n1)
    [ -f "$deb" ] || {
        tavro_err "cpack named no package (log: $dir/cpack.log)"
        return 1
    }
    mkdir -p "$TAVRO_ROOT/dist"
    mv -f "$deb" "$TAVRO_ROOT/dist/" && echo "$TAVRO_ROOT/dist/$(basename "$deb")"
}

# What Debian and the desktops ask of a package: its desktop entry, AppStream metadata and manual pages
# (tavro_check_desktop_files), and no lintian error (its warnings are shown; lintian would rather not run as root, as
# CI does: that note is dropped). Fails when any check does.
tavro_check_package() { # .deb, name of lintian's log in build/logs
    local status=0 log=$TAVRO_BUILD/logs/$2.log
    if ! tavro_check_desktop_files "$1"; then
        tavro_err "the desktop entry, the AppStream metadata or a manual page of $1 breaks the desktop's rules"
        status=1
    fi
    lintian --fail-on error "$1" >"$log" 2>&1
    local lintian_status=$?
    grep -v 'running with root privileges' "$log" >&2
    if [ $lintian_status -ne 0 ]; then
        tavro_err "lintian found errors in $1"
        status=1
    fi
    return $status
}

# Checks what a desktop takes from the package against its rules: the desktop entry (desktop-file-validate), the
# AppStream metadata with the entry and icon it names (appstreamcli, offline: its screenshot's address is not
# fetched), and every manual page as man renders it (what lintian looks for: any warning fails). Prints what is
# wrong; fails when anything is.
tavro_check_desktop_files() { # .deb
    local tree status=0 page
    tree=$(mktemp -d) || return 1
    dpkg-deb -x "$1" "$tree" || {
        rm -rf "$tree"
        return 1
    }
    desktop-file-validate "$tree/usr/share/applications/tavro.desktop" >&2 || status=1
    [ -n "$(find "$tree/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)" ] || {
        tavro_err "no AppStream metadata in $1"
        status=1
    }
    appstreamcli validate-tree --no-net "$tree" >&2 || status=1
    [ -f "$tree/usr/share/man/man1/tavro.1.gz" ] || {
        tavro_err "no manual page in $1"
        status=1
    }
    while IFS= read -r page; do
        local warnings
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        if [ -n "$warnings" ]; then
            tavro_err "man finds faults in ${page#"$tree"}:"
            printf '%s\n' "$warnings" >&2
            status=1
        fi
    done < <(find "$tree/usr/share/man" -name '*.gz' 2>/dev/null)
    rm -rf "$tree"
    return $status
}
