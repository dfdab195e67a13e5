#!/usr/bin/env bash
# Runs a Windows test program as if the disk were full: every file it writes is capped at 64 KiB, and a write past
# the cap fails (EFBIG) instead of ending the process (SIGXFSZ ignored). Wine's server, which writes the prefix's
# own files, is started first, without the cap.
# Usage: run-with-file-size-limit.sh WINE-RUN PROGRAM.exe [ARGS...]
set -euo pipefail

wine_run=$1
shift
"$wine_run" cmd.exe /c exit >/dev/null 2>&1
export TAVRO_FILE_SIZE_LIMITED=65536
trap '' XFSZ
ulimit -f 64
exec "$wine_run" "$@"
