// The network on Linux: the page fetch on a worker while the window goes on, and the echo over an unprivileged ICMP
// socket on the window's own thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/net/http.h"
#include "platform/net/resolve.h"
#include "platform/qt/system/echo.h"

namespace tavro::qt {

class LinuxNetwork final : public Network {
public:
    // The page fetch and the echo look their hosts up through `resolver`, which must outlive every fetch.
    explicit LinuxNetwork(net::Resolver& resolver);

    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    // Asked on the window's thread, every second. -1 where the system allows this user no echo socket.
    std::int64_t EchoMs(const std::string& host) override;

private:
    // Shared with a fetch that the window stopped waiting for, which goes on by itself.
    std::shared_ptr<net::Connector> connector_;
    WindowEcho echo_;
};

}  // namespace tavro::qt
