// Facts about the computer on Windows, for the information panel.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/load.h"
#include "core/ports.h"
#include "platform/net/errand.h"

namespace tavro::win32 {

class Win32Facts final : public ComputerFacts {
public:
    // Starts reading the four facts that the window shows from its start on a thread of their own, while the window's
    // thread builds the window (the IP address alone may take milliseconds): the window's created event then finds
    // them read. Each is handed out once as read then; asked again, it is read afresh.
    Win32Facts();

    std::string ComputerName() override;
    std::string ProcessorName() override;  // "" when the registry has none
    std::int64_t MemorySizeMB() override;
    // The first IPv4 address of an adapter that is up and not loopback; "" when there is none.
    std::string LocalIpAddress() override;
    // Between two calls; the first gives 0.
    std::int64_t CpuUsage() override;

private:
    struct EarlyFacts {
        std::optional<std::string> computerName, processorName, localIpAddress;
        std::optional<std::int64_t> memorySizeMB;
    };
    // The early reading of `fact` the first time it is asked for (once the reading has finished), else `read()`.
    template <typename T>
    T Take(std::optional<T> EarlyFacts::*fact, T (*read)());

    std::mutex mutex_;
    LoadMeter meter_;
    std::mutex earlyMutex_;
    std::shared_ptr<net::Errand<EarlyFacts>> reading_;  // until its facts are taken over into early_
    EarlyFacts early_;
};

}  // namespace tavro::win32
