/*
 * Stands in for the operating system in tests. Each call logs its arguments to the shared CallLog
 * and returns a value the test scripted in a public field. Actions report success with true.
 * HttpGet alone runs a test callback and WaitReturned before answering, so events can interleave
 * with a pending fetch.
 */
#include "fakes/fake_system.h"

#include "app/waits.h"
#include "control_names.h"

namespace tavro::test {

bool FakeSystem::ShutdownSystem(ShutdownMode mode, bool force) {
    // The mode is logged as its integer value, and force as "force" or "noforce".
    log_.Add("ShutdownSystem(" + std::to_string(static_cast<int>(mode)) + "|" + (force ? "force" : "noforce") + ")");
    return true;
}

bool FakeSystem::DisplayOff() {
    log_.Add("DisplayOff");
    return true;
}

bool FakeSystem::MonitorOff() {
    log_.Add("MonitorOff");
    return true;
}

bool FakeSystem::KillProcessByName(const std::string& name) {
    log_.Add("KillProcessByName(" + name + ")");
    return true;
}

std::optional<HttpResponse> FakeSystem::HttpGet(const std::string& url) {
    log_.Add("HttpGet(" + url + ")");
    // The callback runs before WaitReturned, i.e. while the fetch still counts as pending.
    if (duringFetch) duringFetch();
    WaitReturned();  // the loop the fetch waits in
    // An empty httpBody means a failed fetch. Otherwise the arrival stamp is httpArrivedMs as set,
    // not read from any clock.
    if (!httpBody) return std::nullopt;
    return HttpResponse{*httpBody, httpArrivedMs};
}

std::int64_t FakeSystem::Ping(const std::string& host, int timeoutMs) {
    // The host and timeout only reach the log; the answer is always pingMs.
    log_.Add("Ping(" + host + "|" + std::to_string(timeoutMs) + ")");
    return pingMs;
}

std::int64_t FakeSystem::CpuUsage() {
    log_.Add("CpuUsage");
    return cpuPercent;
}

std::string FakeSystem::ComputerName() {
    log_.Add("ComputerName");
    return computerName;
}

std::string FakeSystem::ProcessorName() {
    log_.Add("ProcessorName");
    return processorName;
}

std::int64_t FakeSystem::MemorySizeMB() {
    log_.Add("MemorySizeMB");
    return memoryMB;
}

std::string FakeSystem::LocalIpAddress() {
    log_.Add("LocalIpAddress");
    return ipAddress;
}

bool FakeSystem::ShowTrayBalloon(Ctl trayIcon, const std::string& title, const std::string& text, int icon,
                                 int timeoutSeconds) {
    log_.Add(std::string("ShowTrayBalloon(") + ControlName(trayIcon) + "|" + title + "|" + text + "|" +
             std::to_string(icon) + "|" + std::to_string(timeoutSeconds) + ")");
    return true;
}

}  // namespace tavro::test
