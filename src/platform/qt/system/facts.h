// Facts about the computer on Linux, for the information panel: /proc, and the network interfaces.
#pragma once

#include <string>

#include "core/ports.h"
#include "platform/qt/system/procfs.h"

namespace tavro::qt {

class LinuxFacts final : public ComputerFacts {
public:
    // `procRoot`: where the facts are read, /proc or a test's fixture folder shaped like it.
    explicit LinuxFacts(std::string procRoot = "/proc");

    std::string ComputerName() override { return procfs::HostName(procRoot_); }
    std::string ProcessorName() override { return procfs::ProcessorName(procRoot_); }
    std::int64_t MemorySizeMB() override { return procfs::MemorySizeMB(procRoot_); }
    // The first IPv4 address of an interface that is up and not the loopback; "" when there is none.
    std::string LocalIpAddress() override;
    std::int64_t CpuUsage() override { return cpu_.Sample(); }

private:
    const std::string procRoot_;
    procfs::CpuMeter cpu_;
};

}  // namespace tavro::qt
