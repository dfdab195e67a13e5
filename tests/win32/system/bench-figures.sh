#!/usr/bin/env bash
# Prints the figures of the window's responsiveness while an outside host does not answer, measured by the tests
# of this folder: the longest gap between two dispatched messages while the echo host is silent (inside a network
# namespace of its own), and how long a page fetch from a silent time host holds the caller, with the longest
# message gap meanwhile.
# Usage: bench-figures.sh BUILD-DIR   (a Windows build; needs the Wine environment of scripts/wine-run)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
wine_run=$here/../../../scripts/wine-run
tests=$build/tests/win32/system/system_tests.exe
[ -f "$tests" ] || { echo "no $tests: build first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT

status=0
"$here/run-in-netns.sh" "$wine_run" "$tests" --gtest_filter='IcmpEcho.SilentHost*' >"$out" 2>&1 || status=$?
if [ "$status" = 77 ]; then
    echo "echo to a silent host: not measured ($(head -n1 "$out"))"
elif line=$(grep -m1 '\[figure\] echo' "$out"); then
    echo "${line#\[figure\] } (goal: gap under 50 ms)"
else
    cat "$out" >&2
    echo "echo to a silent host: the measurement failed" >&2
    exit 1
fi

"$wine_run" "$tests" --gtest_filter='HttpGetOnWindowThread.SilentHost*' >"$out" 2>&1 || true
if line=$(grep -m1 '\[figure\] fetch' "$out"); then
    echo "${line#\[figure\] } (goal: within the 10 s fetch bound)"
else
    cat "$out" >&2
    echo "fetch from a silent host: the measurement failed" >&2
    exit 1
fi
