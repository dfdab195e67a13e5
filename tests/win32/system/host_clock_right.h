// Whether this Wine process runs without the right to change the host's clock, for the tests that may reach the
// real clock call: they go on only when it is gone.
#pragma once

#include <fstream>
#include <string>

namespace tavro::test {

// Wine shows the Linux file system as drive Z:, and opens files in its wineserver: this reads the wineserver's
// rights, which the runner dropped too.
inline bool HostClockRightDropped(std::string& why) {
    std::ifstream status("Z:\\proc\\self\\status");
    if (!status) {
        why = "cannot read /proc/self/status";
        return false;
    }
    constexpr unsigned long long kSysTime = 1ULL << 25;
    std::string line;
    bool bounding = false, effective = false;
    while (std::getline(status, line)) {
        const auto value = [&] { return std::stoull(line.substr(line.find(':') + 1), nullptr, 16); };
        if (line.rfind("CapBnd:", 0) == 0) bounding = (value() & kSysTime) == 0;
        if (line.rfind("CapEff:", 0) == 0) effective = (value() & kSysTime) == 0;
    }
    if (!bounding || !effective) why = "CAP_SYS_TIME is still held";
    return bounding && effective;
}

}  // namespace tavro::test
