# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Shared by the scripts that build and run the Linux program. Source it after lib.sh.

TAVRO_BUILD_LINUX=$TAVRO_BUILD/linux
TAVRO_LINUX_TARGETS=(tavro tavro_icon_pngs tavro_changelog)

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
