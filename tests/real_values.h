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
        {Ctl::标签14, "12th Gen Intel(R) Core(TM) i7-12700H", Fit::Cut},
        {Ctl::标签14, "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz", Fit::Cut},
        {Ctl::标签14, "Intel(R) Xeon(R) Platinum 8375C CPU @ 2.90GHz", Fit::Cut},
        // As Windows stores it, with a tail of blanks.
        {Ctl::标签14, "AMD Ryzen 7 5800H with Radeon Graphics         ", Fit::Cut},
        {Ctl::标签14, "Hygon C86 3250  8-core Processor", Fit::Cut},
        {Ctl::标签14, "ZHAOXIN KaiXian KX-U6780A@2.7GHz", Fit::Cut},
        {Ctl::标签14, "Phytium FT-2000/4", Fit::Fits},
        {Ctl::标签14, "Loongson-3A6000", Fit::Fits},
        {Ctl::标签14, "HiSilicon Kunpeng-920", Fit::Fits},
        {Ctl::标签13, "DESKTOP-7K3Q9ZX", Fit::Either},  // Windows' longest computer name: 15 characters
        {Ctl::标签13, kLongestLinuxName, Fit::Cut},
        {Ctl::标签16, "1048576MB", Fit::Fits},
        {Ctl::标签19, "192.168.100.200", Fit::Fits},
        {Ctl::标签21, " 12 毫秒", Fit::Fits},
        {Ctl::标签21, " 2000 毫秒", Fit::Either},  // an echo that took the whole timeout
        {Ctl::标签时间, "现在的网络时间是：2026年12月14日16时30分05秒", Fit::Cut},
        {Ctl::标签时间, "取网络时间失败！", Fit::Fits},
        {Ctl::标签时间, "2026-12-14 16:30:05  星期一", Fit::Fits},
    };
}

}  // namespace tavro::test
