// The operating system for tests: scripted answers, and a log entry with the arguments of every call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ports.h"
#include "fakes/call_log.h"

namespace tavro::test {

class FakeSystem : public System {
public:
    explicit FakeSystem(CallLog& log) : log_(log) {}

    // --- set by the test
    std::optional<std::string> httpBody;   // nothing: the fetch fails
    std::int64_t httpArrivedMs = 1000000;  // the page's arrival stamp, on the fake runtime's monotonic clock
    std::function<void()> duringFetch;     // runs while the fetch waits, as other events do meanwhile
    std::int64_t pingMs = 12;
    std::int64_t cpuPercent = 37;
    std::string computerName = "BUILD-PC";
    std::string processorName = "Test CPU @ 2.40GHz";
    std::int64_t memoryMB = 8192;
    std::string ipAddress = "192.168.1.20";

    bool ShutdownSystem(ShutdownMode mode, bool force) override;
    bool DisplayOff() override;
    bool MonitorOff() override;
    bool KillProcessByName(const std::string& name) override;
    std::optional<HttpResponse> HttpGet(const std::string& url) override;
    std::int64_t Ping(const std::string& host, int timeoutMs) override;
    std::int64_t CpuUsage() override;
    std::string ComputerName() override;
    std::string ProcessorName() override;
    std::int64_t MemorySizeMB() override;
    std::string LocalIpAddress() override;
    bool ShowTrayBalloon(Ctl trayIcon, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override;

private:
    CallLog& log_;
};

}  // namespace tavro::test
