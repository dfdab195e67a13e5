// The computer for tests: a clock the test sets, scripted answers, and a log entry with the arguments of every call
// that reaches outside. What waits on the platforms (setting the clock, fetching a page) waits here too: it reports
// its nested loop's return, and the page fetch holds the window's input meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "fakes/call_log.h"

namespace tavro::test {

// "2024-05-03 14:06:09.000", the form the fake clock logs clock settings in.
std::string FormatMoment(const DateTime& t);

class FakeClock : public Clock {
public:
    explicit FakeClock(CallLog& log) : log_(log) {}

    DateTime now{2024, 5, 3, 14, 28, 30, 0};
    std::int64_t monotonicMs = 1000000;
    bool setResult = true;
    std::vector<DateTime> sets;  // every Set, in order

    DateTime Now() override;
    std::int64_t MonotonicMs() override { return monotonicMs; }
    bool Set(const DateTime& t) override;

private:
    CallLog& log_;
};

class FakePower : public Power {
public:
    explicit FakePower(CallLog& log) : log_(log) {}
    bool Shutdown(ShutdownMode mode) override;
    bool DisplayOff() override;

private:
    CallLog& log_;
};

class FakePrograms : public ProgramsAndFiles {
public:
    explicit FakePrograms(CallLog& log) : log_(log) {}
    bool EndProcesses(const std::string& name) override;
    bool Run(const std::string& commandLine) override;
    bool RemoveFile(const std::string& path) override;
    bool PlayMusic(const std::string& file) override;
    void StopMusic() override;

private:
    CallLog& log_;
};

class FakeNetwork : public Network {
public:
    explicit FakeNetwork(CallLog& log) : log_(log) {}

    std::optional<std::string> httpBody;   // nothing: the fetch fails
    std::int64_t httpArrivedMs = 1000000;  // the page's arrival stamp, on the fake clock's monotonic clock
    std::function<void()> duringFetch;     // runs while the fetch waits, as other events do meanwhile
    std::int64_t echoMs = 12;

    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    std::int64_t EchoMs(const std::string& host) override;

private:
    CallLog& log_;
};

class FakeFacts : public ComputerFacts {
public:
    explicit FakeFacts(CallLog& log) : log_(log) {}

    std::string computerName = "BUILD-PC";
    std::string processorName = "Test CPU @ 2.40GHz";
    std::int64_t memoryMB = 8192;
    std::string ipAddress = "192.168.1.20";
    std::int64_t cpuPercent = 37;

    std::string ComputerName() override;
    std::string ProcessorName() override;
    std::int64_t MemorySizeMB() override;
    std::string LocalIpAddress() override;
    std::int64_t CpuUsage() override;

private:
    CallLog& log_;
};

class FakeAutostart : public Autostart {
public:
    explicit FakeAutostart(CallLog& log) : log_(log) {}
    bool Set(bool on) override;

private:
    CallLog& log_;
};

}  // namespace tavro::test
