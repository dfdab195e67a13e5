#!/usr/bin/env bash
# Fails when a built Windows program imports what Windows 7 lacks: a function that came later, or a DLL that came
# later. The headers are set to Windows 7 already; this catches what slips past them (a newer header's declaration,
# a library that links a newer function). Functions that are newer still can be used when looked up at run time,
# with a way on without them; that never shows in the import table.
# Usage: windows7-imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail

objdump=$1
shift
[ $# -gt 0 ] || { echo "usage: $0 OBJDUMP PROGRAM.exe..." >&2; exit 2; }

# Functions of Windows' own DLLs that Windows 7 (without later updates) does not export, among those this kind of
# program could plausibly call: per-monitor DPI, newer loader, time, file and synchronisation calls.
NEWER_FUNCTIONS=(
    # user32, Windows 8.1 and 10
    GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi SystemParametersInfoForDpi AdjustWindowRectExForDpi
    EnableNonClientDpiScaling SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext
    SetProcessDpiAwarenessContext GetAwarenessFromDpiAwarenessContext AreDpiAwarenessContextsEqual
    IsValidDpiAwarenessContext GetDpiFromDpiAwarenessContext SetThreadDpiHostingBehavior
    SetDialogDpiChangeBehavior SetDialogControlDpiChangeBehavior LogicalToPhysicalPointForPerMonitorDPI
    PhysicalToLogicalPointForPerMonitorDPI GetDpiForMonitor SetProcessDpiAwareness GetProcessDpiAwareness
    SetCoalescableTimer EnableMouseInPointer GetPointerInfo GetPointerType IsImmersiveProcess
    # kernel32, Windows 8 and 10 (SetDefaultDllDirectories and AddDllDirectory also come with KB2533623 for 7,
    # which a plain Windows 7 lacks)
    SetDefaultDllDirectories AddDllDirectory RemoveDllDirectory GetSystemTimePreciseAsFileTime CreateFile2 CopyFile2
    GetCurrentThreadStackLimits PrefetchVirtualMemory GetOverlappedResultEx SetThreadDescription GetThreadDescription
    WaitOnAddress WakeByAddressSingle WakeByAddressAll InitializeSynchronizationBarrier EnterSynchronizationBarrier
    DeleteSynchronizationBarrier SetProcessMitigationPolicy GetProcessMitigationPolicy GetFirmwareType
    CreateFileMappingFromApp MapViewOfFileFromApp VirtualAlloc2 MapViewOfFile3 QueryInterruptTime
    QueryInterruptTimePrecise QueryUnbiasedInterruptTimePrecise GetSystemCpuSetInformation
    # ws2_32, Windows 8
    GetAddrInfoExCancel GetAddrInfoExOverlappedResult
)
# DLLs that Windows 7 does not have: API sets (PathCch*, the universal C runtime's api-ms-win-crt-*), the DPI
# functions' shcore, WinRT's combase, and the newer C runtimes.
NEWER_DLLS_RE='^(api-ms-win-.*|ext-ms-.*|shcore\.dll|combase\.dll|ucrtbase\.dll|vcruntime140.*\.dll|msvcp140.*\.dll|d3d12\.dll|dcomp\.dll|windows\..*\.dll|coremessaging\.dll)$'

status=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "$program: missing" >&2
        status=1
        continue
    fi
    # "DLL Name: X" starts each DLL's list; each function follows on a line of hint address, hint and name.
    imports=$("$objdump" -p "$program" | awk '
        /^[ \t]*DLL Name: / { dll = $3; print dll " -"; next }
        dll != "" && /^[ \t]*$/ { dll = ""; next }
        dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print dll " " $3 }
    ')
    # A program without a kernel32 import, or a listing this parser does not read, would pass unseen.
    if ! grep -qiE '^kernel32\.dll [A-Za-z]' <<<"$imports"; then
        echo "$program: no imported functions found in the listing of $objdump -p" >&2
        status=1
        continue
    fi
    count=$(grep -vc ' -$' <<<"$imports")
    found=0
    while read -r dll function; do
        if [ "$function" = - ]; then
            if grep -qiE "$NEWER_DLLS_RE" <<<"$dll"; then
                echo "$program: imports $dll, which Windows 7 does not have" >&2
                found=1
            fi
            continue
        fi
        for newer in "${NEWER_FUNCTIONS[@]}"; do
            if [ "$function" = "$newer" ]; then
                echo "$program: imports $function from $dll, which Windows 7 does not have" >&2
                found=1
            fi
        done
    done <<<"$imports"
    if [ $found = 0 ]; then
        echo "$program: $count imported functions, none newer than Windows 7"
    else
        status=1
    fi
done
exit $status
