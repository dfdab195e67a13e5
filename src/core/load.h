// Processor load from the system's cumulative idle and total times, as each platform reads them.
#pragma once

#include <cstdint>

namespace tavro {

// The load between one reading and the next, 0..100. The first reading has nothing to compare with and gives 0,
// as does a reading whose counters did not move forward (a wrapped or reset counter).
class LoadMeter {
public:
    std::int64_t Next(std::uint64_t idle, std::uint64_t total) {
        std::int64_t load = 0;
        if (primed_ && total > total_ && idle >= idle_) {
            const double busy = 1.0 - static_cast<double>(idle - idle_) / static_cast<double>(total - total_);
            load = static_cast<std::int64_t>(busy * 100.0 + 0.5);
            if (load < 0) load = 0;
            if (load > 100) load = 100;
        }
        primed_ = true;
        idle_ = idle;
        total_ = total;
        return load;
    }

private:
    bool primed_ = false;
    std::uint64_t idle_ = 0, total_ = 0;
};

}  // namespace tavro
