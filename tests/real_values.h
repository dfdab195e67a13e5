// Values as real computers give them, longer than a test machine's own: the processor names that Windows' registry
// and Linux kernels hold, the longest computer names, the clock line's status captions. Both windows' tests feed
// them to the window and check that each stays inside its own label.
#pragma once

#include <string>
#include <vector>

#include "core/names.h"

namespace tavro::test {

// Whether the value fits its label's text box whole. Where that depends on the font at hand, either.
enum class Fit { Fits, Cut, Either };

struct RealValue {
    Ctl label;
    std::string value;
    Fit fit;
};

// A Linux host name as long as the kernel allows (63 bytes).
inline const std::string kLongestLinuxName = "build-worker-042.ci.beijing.example-corporation.internal.cn-lab";

inline std::vector<RealValue> RealValues() {
    return {
        {Ctl::ProcessorName, "12th Gen Intel(R) Core(TM) i7-12700H", Fit::Cut},
        {Ctl::ProcessorName, "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz", Fit::Cut},
        {Ctl::ProcessorName, "Intel(R) Xeon(R) Platinum 8375C CPU @ 2.90GHz", Fit::Cut},
        // As Windows stores it, with a tail of blanks.
        {Ctl::ProcessorName, "AMD Ryzen 7 5800H with Radeon Graphics         ", Fit::Cut},
        {Ctl::ProcessorName, "Hygon C86 3250  8-core Processor", Fit::Cut},
        {Ctl::ProcessorName, "ZHAOXIN KaiXian KX-U6780A@2.7GHz", Fit::Cut},
        {Ctl::ProcessorName, "Phytium FT-2000/4", Fit::Fits},
        {Ctl::ProcessorName, "Loongson-3A6000", Fit::Fits},
        {Ctl::ProcessorName, "HiSilicon Kunpeng-920", Fit::Fits},
        {Ctl::ComputerName, "DESKTOP-7K3Q9ZX", Fit::Either},  // Windows' longest computer name: 15 characters
        {Ctl::ComputerName, kLongestLinuxName, Fit::Cut},
        {Ctl::MemorySize, "1048576MB", Fit::Fits},
        {Ctl::IpAddress, "192.168.100.200", Fit::Fits},
        {Ctl::Latency, " 12 毫秒", Fit::Fits},
        {Ctl::Latency, " 2000 毫秒", Fit::Either},  // an echo that took the whole timeout
        {Ctl::ClockLine, "现在的网络时间是：2026年12月14日16时30分05秒", Fit::Cut},
        {Ctl::ClockLine, "取网络时间失败！", Fit::Fits},
        {Ctl::ClockLine, "2026-12-14 16:30:05  星期一", Fit::Fits},
    };
}

}  // namespace tavro::test
