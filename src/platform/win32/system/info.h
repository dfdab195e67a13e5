// Facts about the computer for the information panel.
#pragma once

#include <cstdint>
#include <string>

#include "core/load.h"

namespace tavro::win32::sys {

// Processor load between two calls, 0..100; the first call gives 0.
class CpuMeter {
public:
    std::int64_t Sample();

private:
    LoadMeter meter_;
};

std::string ComputerNameText();
std::string ProcessorNameText();  // "" when the registry has none
std::int64_t PhysicalMemoryMB();
// The first IPv4 address of an adapter that is up and not loopback; "" when there is none.
std::string FirstIpv4Address();

}  // namespace tavro::win32::sys
