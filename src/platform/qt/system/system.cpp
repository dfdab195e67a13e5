// The System port on Linux.
#include "platform/qt/system/system.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QEventLoop>
#include <QPointer>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/net/http.h"
#include "platform/qt/system/nested.h"
#include "platform/qt/system/ping.h"
#include "platform/qt/system/procfs.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {
namespace {

// The first IPv4 address of an interface that is up and not the loopback; "" when there is none.
std::string FirstIpv4Address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (const ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

class LinuxSystem final : public System {
public:
    explicit LinuxSystem(const LinuxSystemOptions& options)
        : options_(options), echo_(&OpenEchoSocket), cpu_(options.procRoot) {}

    bool ShutdownSystem(ShutdownMode mode, bool) override {
        // logind has no "force" of its own: it ends the session's programs whatever they say.
        return ShutdownWithLogind(mode);
    }
    bool DisplayOff() override { return TurnDisplayOff(options_.useDpms); }
    bool MonitorOff() override { return TurnDisplayOff(options_.useDpms); }
    bool KillProcessByName(const std::string& name) override {
        return procfs::KillProcessesNamed(name, static_cast<int>(getpid()));
    }

    std::optional<HttpResponse> HttpGet(const std::string& url) override {
        // The window keeps painting and ticking while a worker waits for the page, which it stamps the moment the
        // last byte is in.
        std::optional<std::optional<HttpResponse>> page =
            RunWhileLooping<std::optional<HttpResponse>>([url]() -> std::optional<HttpResponse> {
                std::optional<std::string> body = net::HttpFetch(url);
                if (!body) return std::nullopt;
                return HttpResponse{std::move(*body), LinuxMonotonicMs()};
            });
        return page ? std::move(*page) : std::nullopt;
    }

    std::int64_t Ping(const std::string& host, int timeoutMs) override {
        // The window asks every second. Where the system allows this user no echo socket, nothing is tried until
        // the next look, a while later, instead of waking a thread for a certain -1 each time.
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextSocketLook_) {
            echoAllowed_ = EchoSocketAllowed();
            nextSocketLook_ = now + std::chrono::seconds(30);
        }
        return echoAllowed_ ? echo_.Ping(host, timeoutMs) : -1;
    }
    std::int64_t CpuUsage() override { return cpu_.Sample(); }
    std::string ComputerName() override { return procfs::HostName(options_.procRoot); }
    std::string ProcessorName() override { return procfs::ProcessorName(options_.procRoot); }
    std::int64_t MemorySizeMB() override { return procfs::MemorySizeMB(options_.procRoot); }
    std::string LocalIpAddress() override { return FirstIpv4Address(); }

    bool ShowTrayBalloon(Ctl, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override {
        return NotifyBalloon(title, text, icon, timeoutSeconds);
    }

private:
    LinuxSystemOptions options_;
    net::EchoMonitor echo_;
    bool echoAllowed_ = false;
    std::chrono::steady_clock::time_point nextSocketLook_{};
    procfs::CpuMeter cpu_;
};

}  // namespace

std::unique_ptr<System> MakeLinuxSystem(const LinuxSystemOptions& options) {
    return std::make_unique<LinuxSystem>(options);
}

}  // namespace tavro::qt
