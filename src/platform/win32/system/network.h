// The network on Windows: the page fetch on a worker while the window goes on, and the echo over ICMP.DLL.
#pragma once

#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/net/echo.h"

namespace tavro::win32 {

class Win32Network final : public Network {
public:
    Win32Network();

    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    std::int64_t EchoMs(const std::string& host) override;

private:
    net::EchoMonitor echo_;
};

}  // namespace tavro::win32
