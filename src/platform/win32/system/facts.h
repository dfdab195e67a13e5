// Facts about the computer on Windows, for the information panel.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/load.h"
#include "core/ports.h"

namespace tavro::win32 {

class Win32Facts final : public ComputerFacts {
public:
    std::string ComputerName() override;
    std::string ProcessorName() override;  // "" when the registry has none
    std::int64_t MemorySizeMB() override;
    // The first IPv4 address of an adapter that is up and not loopback; "" when there is none.
    std::string LocalIpAddress() override;
    // Between two calls; the first gives 0.
    std::int64_t CpuUsage() override;

private:
    std::mutex mutex_;
    LoadMeter meter_;
};

}  // namespace tavro::win32
