# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Shared by the scripts that build and run the Linux program. Source it after lib.sh.

TAVRO_BUILD_LINUX=$TAVRO_BUILD/linux
TAVRO_LINUX_TARGETS=(tavro tavro_icon_pngs tavro_changelog tavro_manpages)

# Configures build/linux once (Release: the same build is packaged) and builds the given targets.
tavro_build_linux() { # targets...
    if [ ! -f "$TAVRO_BUILD_LINUX/build.ninja" ]; then
        cmake -S "$TAVRO_ROOT" -B "$TAVRO_BUILD_LINUX" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_QT=ON >/dev/null ||
            return 1
    fi
    cmake --build "$TAVRO_BUILD_LINUX" -j "${TAVRO_JOBS:-2}" --target "$@"
}

# Packs dist/tavro_<version>_amd64.deb from build/linux and prints its path.
tavro_pack_linux() {
    (cd "$TAVRO_BUILD_LINUX" && cpack >"$TAVRO_BUILD/cpack.log" 2>&1) || {
        cat "$TAVRO_BUILD/cpack.log" >&2
        return 1
    }
    rm -rf "$TAVRO_ROOT/dist/_CPack_Packages"
    ls -t "$TAVRO_ROOT"/dist/tavro_*_amd64.deb | head -n1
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
