#!/usr/bin/env bash
# Runs a Windows test program inside a network namespace of its own, where 203.0.113.1 (TEST-NET-3) is a neighbour
# that never answers: the far end of a veth pair whose both ends stay inside, with no address on the far end. Where
# veth links cannot be made, 203.0.113.1 sits on loopback with echo replies switched off. Nothing sent there can
# leave the namespace.
# Usage: run-in-netns.sh WINE-RUN PROGRAM.exe [ARGS...]
# Exits 77 (skipped) when namespaces cannot be made here.
set -euo pipefail

wine_run=$1
shift

if ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
    echo "skipped: needs unshare and ip"
    exit 77
fi
if ! unshare -rn true 2>/dev/null; then
    echo "skipped: this machine does not allow a private network namespace"
    exit 77
fi

# Wine's echo runs in Wine's own service processes, which a wineserver started outside would keep outside the
# namespace: this prefix belongs to the namespace alone, and its wineserver is started (and ended) inside.
base=${TAVRO_WINEPREFIX:-}
if [ -z "$base" ]; then
    base=$(cd "$(dirname "$wine_run")/.." && pwd)/build/wineprefix
fi
# One private prefix for every session that needs its own wineserver, made as a copy of the main one.
export TAVRO_WINEPREFIX=${base}-private TAVRO_WINEPREFIX_SEED=$base
export TAVRO_WINE_PERSIST=0
WINEPREFIX=$TAVRO_WINEPREFIX wineserver -k >/dev/null 2>&1 || true

export TAVRO_TEST_SILENT_HOST=203.0.113.1
exec unshare -rn bash -euo pipefail -c '
    ip link set lo up
    if ip link add tavro0 type veth peer name tavro1 2>/dev/null; then
        ip addr add 203.0.113.2/24 dev tavro0
        ip link set tavro1 up
        ip link set tavro0 up
    else
        ip addr add 203.0.113.1/32 dev lo
        echo 1 >/proc/sys/net/ipv4/icmp_echo_ignore_all
    fi
    # Belt and braces: inside there are only the links made here, and no way out.
    if ip route show | grep -q default; then echo "a default route inside the namespace" >&2; exit 1; fi
    if ip -o link show | grep -vqE "^[0-9]+: (lo|tavro0@tavro1|tavro1@tavro0):"; then
        echo "a link of the host inside the namespace" >&2
        exit 1
    fi
    status=0
    "$@" || status=$?
    WINEPREFIX=$TAVRO_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
    exit $status
' run-in-netns "$wine_run" "$@"
