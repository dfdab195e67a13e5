#!/usr/bin/env bash
# Runs a Windows test program with the right to change the host's clock (CAP_SYS_TIME) gone from every process
# of its Wine session. Wine opens files, and may act, in its wineserver, so the session gets a prefix of its own
# whose wineserver is started here, under the same drop, and ended afterwards.
# Usage: run-without-clock-right.sh WINE-RUN PROGRAM.exe [ARGS...]
set -euo pipefail

wine_run=$1
shift
command -v setpriv >/dev/null || {
    echo "setpriv is missing: not running anything that could reach the clock" >&2
    exit 1
}

base=${TAVRO_WINEPREFIX:-}
if [ -z "$base" ]; then
    base=$(cd "$(dirname "$wine_run")/.." && pwd)/build/wineprefix
fi
# One private prefix for every session that needs its own wineserver, made as a copy of the main one.
export TAVRO_WINEPREFIX=${base}-private TAVRO_WINEPREFIX_SEED=$base
export TAVRO_WINE_PERSIST=0
WINEPREFIX=$TAVRO_WINEPREFIX wineserver -k >/dev/null 2>&1 || true

export TAVRO_CLOCK_RIGHT_DROPPED=1
exec setpriv --bounding-set=-sys_time --inh-caps=-sys_time bash -euo pipefail -c '
    # CAP_SYS_TIME is bit 25; it must be gone from the bounding and the effective set before Wine starts.
    for field in CapBnd CapEff; do
        value=$(awk -v f="$field:" "\$1 == f { print \$2 }" /proc/self/status)
        if (( (16#$value >> 25) & 1 )); then echo "CAP_SYS_TIME still in $field" >&2; exit 1; fi
    done
    status=0
    "$@" || status=$?
    WINEPREFIX=$TAVRO_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
    exit $status
' run-without-clock-right "$wine_run" "$@"
