# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Shared by the scripts that build and run the Linux program. Source it after lib.sh.

TAVRO_BUILD_LINUX=$TAVRO_BUILD/linux
TAVRO_BUILD_LINUX_ARM64=$TAVRO_BUILD/linux-arm64
TAVRO_LINUX_TARGETS=(tavro tavro_icon_pngs tavro_changelog)

# Configures build/linux once (Release: the same build is packaged) and builds the given targets.
tavro_build_linux() { # targets...
    if [ ! -f "$TAVRO_BUILD_LINUX/build.ninja" ]; then
        cmake -S "$TAVRO_ROOT" -B "$TAVRO_BUILD_LINUX" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_QT=ON >/dev/null ||
            return 1
    fi
    cmake --build "$TAVRO_BUILD_LINUX" -j "${TAVRO_JOBS:-2}" --target "$@"
}

# The same for arm64 in build/linux-arm64, cross-built with Debian's multiarch packages; its programs run here under
# qemu-user (the toolchain file makes it CMake's emulator). TAVRO_ARM64_BUILD_JOBS, if set, caps its build jobs
# (scripts/test builds it on one core beside the Windows tests).
tavro_build_linux_arm64() { # targets...
    if [ ! -f "$TAVRO_BUILD_LINUX_ARM64/build.ninja" ]; then
        cmake -S "$TAVRO_ROOT" -B "$TAVRO_BUILD_LINUX_ARM64" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_QT=ON \
            -DCMAKE_TOOLCHAIN_FILE="$TAVRO_ROOT/cmake/aarch64-linux-gnu.cmake" >/dev/null || return 1
    fi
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

# Fails on any lintian error in a package and shows its warnings. (lintian would rather not run as root, as CI
# does: that note is dropped.)
tavro_lintian() { # .deb, log file
    local status
    lintian --fail-on error "$1" >"$2" 2>&1
    status=$?
    grep -v 'running with root privileges' "$2" >&2
    if [ $status -ne 0 ]; then
        tavro_err "lintian found errors in $1"
        return 1
    fi
}
