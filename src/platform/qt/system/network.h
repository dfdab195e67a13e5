// The network on Linux: the page fetch on a worker while the window goes on, and the echo over an unprivileged ICMP
// socket.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/net/echo.h"

namespace tavro::qt {

class LinuxNetwork final : public Network {
public:
    LinuxNetwork();

    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    // -1 where the system allows this user no echo socket.
    std::int64_t EchoMs(const std::string& host) override;

private:
    net::EchoMonitor echo_;
    bool echoAllowed_ = false;
    std::chrono::steady_clock::time_point nextSocketLook_{};
};

}  // namespace tavro::qt
