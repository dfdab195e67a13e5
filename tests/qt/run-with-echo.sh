#!/usr/bin/env bash
# Runs a command inside a network namespace of its own whose net.ipv4.ping_group_range lets the caller open an ICMP
# echo socket, with only its loopback up: the echo can be tried without changing the machine's own setting.
# Exits 77 (skipped) when namespaces cannot be made here.
set -euo pipefail
if ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
    echo "skipped: needs unshare and ip"
    exit 77
fi
if ! unshare -rn true 2>/dev/null; then
    echo "skipped: this machine does not allow a private network namespace"
    exit 77
fi
# The tests may change what this namespace's kernel does with echoes (answer none): it is theirs alone.
export TAVRO_TEST_OWN_NETNS=1
exec unshare -rn bash -euo pipefail -c '
    ip link set lo up
    # Group 0 is the one group this user namespace maps: the caller itself.
    echo "0 0" >/proc/sys/net/ipv4/ping_group_range
    exec "$@"
' run-with-echo "$@"
