/*
 * Implements the fake computer. Each call first adds an entry naming the call and its arguments to
 * the shared CallLog, then returns a field the test set beforehand, so tests script answers and
 * check the order of effects. Most actions report success; the clock also records every Set, and
 * the page fetch runs the test's hook before answering.
 */
#include "fakes/fake_computer.h"

#include <cstdio>

#include "app/waits.h"

namespace tavro::test {

// Fixed widths keep log entries comparable as text: a moment with zero milliseconds ends in
// ".000"; snprintf truncates rather than writes past the buffer.
std::string FormatMoment(const DateTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return buffer;
}

DateTime FakeClock::Now() {
    log_.Add("Now");
    return now;
}

// Logs and records the moment even when setResult is false, so a test can make setting the clock
// fail and still see what was asked.
bool FakeClock::Set(const DateTime& t) {
    log_.Add("SetSystemClock(" + FormatMoment(t) + ")");
    sets.push_back(t);
    return setResult;
}

bool FakePower::Shutdown(ShutdownMode mode) {
    // The mode is logged as its integer value.
    log_.Add("ShutdownSystem(" + std::to_string(static_cast<int>(mode)) + ")");
    return true;
}

bool FakePower::DisplayOff() {
    log_.Add("DisplayOff");
    return true;
}

bool FakePrograms::EndProcesses(const std::string& name) {
    log_.Add("EndProcesses(" + name + ")");
    return true;
}

bool FakePrograms::Run(const std::string& commandLine) {
    log_.Add("RunProgram(" + commandLine + ")");
    return true;
}

bool FakePrograms::RemoveFile(const std::string& path) {
    log_.Add("DeleteFile(" + path + ")");
    return true;
}

bool FakePrograms::PlayMusic(const std::string& file) {
    log_.Add("PlayMusic(" + file + ")");
    return true;
}

void FakePrograms::StopMusic() {
    log_.Add("StopMusic");
}

std::optional<HttpResponse> FakeNetwork::FetchPage(const std::string& url) {
    // Held as the platforms hold it: the fetch is a wait that holds no input back by itself.
    const InputHold hold;
    log_.Add("FetchPage(" + url + ")");
    // The hook runs after the log entry and before the page returns, so a test can interleave
    // other events with the wait.
    if (duringFetch) duringFetch();
    WaitReturned();  // the loop the fetch waits in
    // An unset httpBody makes the fetch fail; otherwise the body comes with the scripted arrival
    // stamp.
    if (!httpBody) return std::nullopt;
    return HttpResponse{*httpBody, httpArrivedMs};
}

std::int64_t FakeNetwork::EchoMs(const std::string& host) {
    log_.Add("EchoMs(" + host + ")");
    return echoMs;
}

std::string FakeFacts::ComputerName() {
    log_.Add("ComputerName");
    return computerName;
}

std::string FakeFacts::ProcessorName() {
    log_.Add("ProcessorName");
    return processorName;
}

std::int64_t FakeFacts::MemorySizeMB() {
    log_.Add("MemorySizeMB");
    return memoryMB;
}

std::string FakeFacts::LocalIpAddress() {
    log_.Add("LocalIpAddress");
    return ipAddress;
}

std::int64_t FakeFacts::CpuUsage() {
    log_.Add("CpuUsage");
    return cpuPercent;
}

bool FakeAutostart::Set(bool on) {
    // The flag is logged as on or off, so tests read the requested state directly.
    log_.Add(std::string("SetStartWithSession(") + (on ? "on" : "off") + ")");
    return true;
}

}  // namespace tavro::test
