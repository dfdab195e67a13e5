// Facts about the computer and its processes, read from /proc. The root is a parameter, so that a test can hand
// a fixture folder shaped like /proc.
#pragma once

#include <cstdint>
#include <string>

#include "core/load.h"
#include "platform/posix/fd.h"

namespace tavro::qt::procfs {

// The kernel's host name (sys/kernel/hostname); "" when it cannot be read.
std::string HostName(const std::string& root);
// The processor's name from cpuinfo, by the keys each processor's kernel writes (ProcessorNameFromCpuinfo); "" when
// there is none.
std::string ProcessorName(const std::string& root);
// MemTotal of meminfo in MB; 0 when it cannot be read.
std::int64_t MemorySizeMB(const std::string& root);

// Processor load between two samples of stat's "cpu" line, 0..100; the first sample gives 0.
class CpuMeter {
public:
    explicit CpuMeter(std::string root) : root_(std::move(root)) {}
    std::int64_t Sample();

private:
    std::string root_;
    posix::Fd stat_;  // kept open: it is read every second
    LoadMeter meter_;
};

// Ends (SIGKILL, as TerminateProcess does) every process of the real /proc whose program is `name`, the whole name:
// the file name of its program file or of its first argument, or its command name where the kernel has kept all of
// it (a name of 15 bytes or more is cut there, and its beginning names nothing). A ".exe" that a name copied from
// Windows carries is dropped. Never the process `self`. Always the real /proc: a fixture's process ids would name
// real processes. True when at least one was ended.
bool KillProcessesNamed(const std::string& name, int self);

}  // namespace tavro::qt::procfs
