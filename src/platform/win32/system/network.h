// The network on Windows: the page fetch on a worker while the window goes on, and the echo over ICMP.DLL.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/net/echo.h"
#include "platform/net/http.h"
#include "platform/net/resolve.h"

namespace tavro::win32 {

class Win32Network final : public Network {
public:
    // The page fetch and the echo look their hosts up through `resolver`, which must outlive every fetch.
    explicit Win32Network(net::Resolver& resolver);

    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    std::int64_t EchoMs(const std::string& host) override;

private:
    // Shared with a fetch that the window stopped waiting for, which goes on by itself.
    std::shared_ptr<net::Connector> connector_;
    net::EchoMonitor echo_;
};

}  // namespace tavro::win32
