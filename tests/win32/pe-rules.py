#!/usr/bin/env python3
"""Reads built Windows programs as Windows' loader does and fails on what real Windows refuses or weakens, though
Wine runs it all the same:
  - a manifest whose own assemblyIdentity names another processor than the program's PE machine (Windows refuses to
    start it: a side-by-side configuration error);
  - no manifest, or one that does not ask to run asInvoker (Windows would guess whether to elevate it);
  - no ASLR or DEP: DYNAMIC_BASE and NX_COMPAT missing, relocations stripped, or on 64-bit HIGH_ENTROPY_VA missing;
  - a program that runs elevated importing a DLL that Windows does not always load from the system folder (one of
    its KnownDLLs): a DLL of that name planted beside it would run with an administrator's rights.

Usage: pe-rules.py PROGRAM.exe... [--elevated PROGRAM.exe...]
"""
import struct
import sys
import xml.etree.ElementTree as ET

MACHINES = {0x14C: "x86", 0x8664: "amd64", 0xAA64: "arm64"}
RT_MANIFEST = 24
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
DLL_HIGH_ENTROPY_VA = 0x0020
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
# DLLs that Windows 7 and later load only from the system folder, whatever lies beside the program (the KnownDLLs
# of a plain Windows 7; later Windows keep them), and ntdll, which is always there first.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll",
    "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll",
    "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
    "ntdll.dll",
}


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        (at,) = struct.unpack_from("<I", data, 0x3C)
        if data[at : at + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, at + 4
        )
        opt = at + 24
        (magic,) = struct.unpack_from("<H", data, opt)
        if magic == 0x10B:
            self.bits = 32
            (self.dll_characteristics,) = struct.unpack_from("<H", data, opt + 70)
            directories = opt + 96
        elif magic == 0x20B:
            self.bits = 64
            (self.dll_characteristics,) = struct.unpack_from("<H", data, opt + 70)
            directories = opt + 112
        else:
            raise ValueError("unknown optional header 0x%x" % magic)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            name, vsize, va, raw_size, raw_at = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), va, max(vsize, raw_size), raw_at))

    def at_rva(self, rva):
        for _, va, size, raw_at in self.sections:
            if va <= rva < va + size:
                return raw_at + rva - va
        raise ValueError("RVA 0x%x lies in no section" % rva)

    def c_string(self, rva):
        at = self.at_rva(rva)
        return self.data[at : self.data.index(b"\0", at)].decode("ascii", "replace")

    def imported_dlls(self):
        """The DLLs of the import table and of the delay-load table."""
        names = []
        for index, size in ((1, 20), (13, 32)):
            rva, _ = self.directories[index]
            if not rva:
                continue
            at = self.at_rva(rva)
            while True:
                fields = struct.unpack_from("<%dI" % (size // 4), self.data, at)
                if not any(fields):
                    break
                names.append(self.c_string(fields[3] if index == 1 else fields[1]))
                at += size
        return names

    def resources(self, type_id):
        """The data of every resource of `type_id` (by numeric type), as (name id, bytes)."""
        rva, size = self.directories[2]
        if not rva or not size:
            return []
        base = self.at_rva(rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                yield name, target

        found = []
        for type_name, type_target in entries(base):
            if type_name != type_id or not type_target & 0x80000000:
                continue
            for name, name_target in entries(base + (type_target & 0x7FFFFFFF)):
                if not name_target & 0x80000000:
                    continue
                for _, leaf in entries(base + (name_target & 0x7FFFFFFF)):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + (leaf & 0x7FFFFFFF))
                    at = self.at_rva(data_rva)
                    found.append((name, self.data[at : at + data_size]))
        return found


def check(path, elevated=False):
    faults = []
    with open(path, "rb") as f:
        pe = Pe(f.read())
    machine = MACHINES.get(pe.machine)
    if machine is None:
        return ["unknown PE machine 0x%x" % pe.machine], "?"

    wanted = [(DLL_DYNAMIC_BASE, "DYNAMIC_BASE"), (DLL_NX_COMPAT, "NX_COMPAT")]
    if pe.bits == 64:
        wanted.append((DLL_HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"))
    for flag, name in wanted:
        if not pe.dll_characteristics & flag:
            faults.append("%s is not set" % name)
    # Without relocations the loader cannot move the image, and DYNAMIC_BASE promises what cannot happen.
    if pe.characteristics & IMAGE_FILE_RELOCS_STRIPPED or not pe.directories[5][1]:
        faults.append("its relocations are stripped: the image cannot be moved")
    if elevated:
        for dll in pe.imported_dlls():
            if dll.lower() not in KNOWN_DLLS:
                faults.append("it runs elevated and imports %s, which Windows may load from beside it" % dll)

    manifests = [data for name, data in pe.resources(RT_MANIFEST) if name == 1]
    if not manifests:
        return faults + ["no manifest (RT_MANIFEST 1)"], machine
    try:
        root = ET.fromstring(manifests[0])
    except ET.ParseError as e:
        return faults + ["its manifest is not XML: %s" % e], machine
    own = root.find("{%s}assemblyIdentity" % ASM_V1)
    if own is None:
        faults.append("its manifest names no assemblyIdentity of its own")
    else:
        processor = own.get("processorArchitecture")
        if processor is not None and processor.lower() != machine:
            faults.append(
                'its manifest says processorArchitecture="%s" but the program is %s: Windows refuses to start it'
                % (processor, machine)
            )
    levels = [
        e.get("level")
        for ns in (ASM_V1, ASM_V2, ASM_V3)
        for e in root.iter("{%s}requestedExecutionLevel" % ns)
    ]
    if levels != ["asInvoker"]:
        faults.append("its manifest asks for the execution level %s, not asInvoker alone" % (levels or "(none)"))
    return faults, machine


def main(args):
    programs, elevated = [], False
    for arg in args:
        if arg == "--elevated":
            elevated = True
        else:
            programs.append((arg, elevated))
    if not programs:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for path, runs_elevated in programs:
        try:
            faults, machine = check(path, runs_elevated)
        except (OSError, ValueError, struct.error) as e:
            faults, machine = ["cannot be read as a PE program: %s" % e], "?"
        if faults:
            failed = True
            for fault in faults:
                print("%s: %s" % (path, fault))
        else:
            print("%s: %s, manifest and ASLR/DEP as Windows wants them" % (path, machine))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
