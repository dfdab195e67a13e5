#include "platform/win32/system/network.h"

#include "app/waits.h"
#include "platform/net/http.h"
#include "platform/win32/system/echo.h"
#include "platform/win32/system/pump.h"

namespace tavro::win32 {

Win32Network::Win32Network() : echo_(&OpenIcmpChannel) {}

std::optional<HttpResponse> Win32Network::FetchPage(const std::string& url) {
    // The window keeps painting and ticking while the worker waits for the page, which it stamps the moment the last
    // byte is in; it takes no input meanwhile.
    const InputHold hold;
    std::optional<std::optional<HttpResponse>> page =
        sys::RunWhilePumping<std::optional<HttpResponse>>([url]() -> std::optional<HttpResponse> {
            std::optional<std::string> body = net::HttpFetch(url);
            if (!body) return std::nullopt;
            return HttpResponse{std::move(*body), SteadyClockMs()};
        });
    return page ? std::move(*page) : std::nullopt;
}

std::int64_t Win32Network::EchoMs(const std::string& host) {
    return echo_.Ping(host, 2000);
}

}  // namespace tavro::win32
