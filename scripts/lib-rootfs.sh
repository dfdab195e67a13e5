# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this file
# Debian root file systems, for the steps that build in one (scripts/test-qt5) or boot one (scripts/test-systemd).
# Source it after lib.sh. Making and entering one takes root.

# Where a made tree is kept for the next clone on this machine.
TAVRO_ROOTFS_CACHE=${TAVRO_ROOTFS_CACHE:-/var/cache/tavro}

# A limit of this machine, not a fault: the step exits 77 with the reason in build/logs/<step>.skip, which
# scripts/test reports as SKIPPED.
tavro_skip() { # step, reason
    tavro_say "SKIPPED: $2"
    mkdir -p "$TAVRO_BUILD/logs"
    printf '%s\n' "$2" >"$TAVRO_BUILD/logs/$1.skip"
    exit 77
}

# What entering a tree needs of this machine: root, the tools, mount and PID namespaces and the overlay file system.
tavro_rootfs_check() { # step (for its skip note), what the step does (for the message), tools...
    local step=$1 doing=$2 tool
    shift 2
    rm -f "$TAVRO_BUILD/logs/$step.skip"
    [ "$(id -u)" -eq 0 ] || tavro_die "$doing takes root: run scripts/test as root (CI does)"
    for tool in mmdebstrap unshare "$@"; do
        command -v "$tool" >/dev/null || tavro_die "$tool is missing (run scripts/deps)"
    done
    unshare --mount --pid --fork true 2>/dev/null ||
        tavro_skip "$step" "this machine's kernel gives no new mount and PID namespaces"
    grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null || true
    grep -qw overlay /proc/filesystems || tavro_skip "$step" "this machine's kernel has no overlay file system"
}

# How a tree is made: a minimal Debian with the packages, from the mirror. Run in a mount namespace of its own:
# mmdebstrap mounts /proc, /sys and /dev inside, and leaves /proc behind when something still uses it at the end
# ("target is busy"); such mounts go with the namespace.
tavro_mmdebstrap() { # suite, mirror ("" for mmdebstrap's choice), packages (blank-separated), directory, options...
    local suite=$1 mirror=$2 packages=$3 dir=$4
    shift 4
    unshare --mount --propagation private -- mmdebstrap --variant=minbase --include="${packages// /,}" "$@" \
        "$suite" "$dir" ${mirror:+"$mirror"}
}

# Another tree of the same files: hard links where both folders share a file system (the trees are only ever read),
# else a copy.
tavro_copy_tree() { # from, to
    rm -rf "$2.new"
    { cp -al --one-file-system "$1" "$2.new" 2>/dev/null ||
        { rm -rf "$2.new" && cp -a --one-file-system --reflink=auto "$1" "$2.new"; }; } &&
        { mv -T "$2.new" "$2" || rm -rf "$2.new"; } # -T: where another run got there first, keep its tree
}

# The tree for a suite and package list, made once from Debian's mirror and kept in build/<folder>/rootfs-<key> and in
# $TAVRO_ROOTFS_CACHE/<suite>-<key>, where a fresh clone on this machine finds it. The key is a hash of all that
# makes the tree (suite, mirror, packages, mmdebstrap's options and the recipe above), so that another list or recipe
# makes another tree. The folder's older trees go; the machine's cache keeps each suite's three newest (those of
# other package lists may still be in use by other clones). The tree is only ever read: each run works on an overlay
# of it (tavro_rootfs_overlay). Sets TAVRO_ROOTFS.
tavro_rootfs() { # folder in build/, suite, mirror ("" for mmdebstrap's choice), packages (blank-separated), options...
    local folder=$TAVRO_BUILD/$1 suite=$2 mirror=$3 packages=$4 key shared start old
    shift 4
    key=$({
        printf '%s\n' "$suite" "$mirror" "$packages" "$@"
        declare -f tavro_mmdebstrap
    } | sha256sum | cut -c1-16)
    TAVRO_ROOTFS=$folder/rootfs-$key
    shared=$TAVRO_ROOTFS_CACHE/$suite-$key
    mkdir -p "$folder"
    if [ -d "$TAVRO_ROOTFS" ]; then
        tavro_say "root file system: $TAVRO_ROOTFS"
    elif [ -d "$shared" ]; then
        tavro_say "root file system from the machine's cache: $shared"
        tavro_copy_tree "$shared" "$TAVRO_ROOTFS" || tavro_die "copying $shared failed"
    else
        tavro_say "building the $suite root file system from Debian's mirror ($packages); log: $folder/mmdebstrap.log"
        start=$SECONDS
        rm -rf "$TAVRO_ROOTFS.new"
        tavro_mmdebstrap "$suite" "$mirror" "$packages" "$TAVRO_ROOTFS.new" "$@" >"$folder/mmdebstrap.log" 2>&1 || {
            tail -n 40 "$folder/mmdebstrap.log" >&2
            rm -rf "$TAVRO_ROOTFS.new"
            tavro_die "mmdebstrap failed"
        }
        mv "$TAVRO_ROOTFS.new" "$TAVRO_ROOTFS"
        tavro_say "built in $((SECONDS - start)) s"
    fi
    if [ ! -d "$shared" ]; then
        { mkdir -p "$TAVRO_ROOTFS_CACHE" && tavro_copy_tree "$TAVRO_ROOTFS" "$shared"; } ||
            tavro_err "could not keep a copy in $shared"
    fi
    for old in "$folder"/rootfs-*; do
        [ "$old" = "$TAVRO_ROOTFS" ] || rm -rf "$old"
    done
    if [ -d "$shared" ]; then
        touch "$shared"
        find "$TAVRO_ROOTFS_CACHE" -maxdepth 1 -name "$suite-*" -printf '%T@ %p\n' | sort -rn | tail -n +4 |
            while read -r _ old; do rm -rf "$old"; done
    fi
}

# Runs a command in a mount namespace of its own with a throwaway overlay of the tree at <folder>/root: what the
# command changes goes to a tmpfs at <folder>, so the tree itself is never changed and nothing of the run is left on
# disk. The overlay goes with the namespace. It becomes unshare (exec), so that the caller's $! is the namespace's
# first process: call it with & or in a subshell, ( ... ).
tavro_rootfs_overlay() { # tree, folder, command...
    mkdir -p "$2" || exit 1
    # shellcheck disable=SC2016 # expanded by the shell inside
    exec unshare --mount --propagation private -- bash -euc '
        mount -t tmpfs -o mode=0755 tavro-rw "$1"
        mkdir "$1/upper" "$1/work" "$1/root"
        mount -t overlay tavro-root -o "lowerdir=$0,upperdir=$1/upper,workdir=$1/work" "$1/root"
        shift
        exec "$@"' "$@"
}
