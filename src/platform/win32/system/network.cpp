#include "platform/win32/system/network.h"

#include "app/waits.h"
#include "platform/win32/system/echo.h"
#include "platform/win32/system/pump.h"

namespace tavro::win32 {

Win32Network::Win32Network(net::Resolver& resolver)
    : connector_(net::MakeConnector(resolver)), echo_(&OpenIcmpChannel, resolver) {}

std::optional<HttpResponse> Win32Network::FetchPage(const std::string& url) {
    // The window keeps painting and ticking while the worker waits for the page, which it stamps the moment the last
    // byte is in; it takes no input meanwhile.
    const InputHold hold;
    std::optional<std::optional<HttpResponse>> page = sys::RunWhilePumping<std::optional<HttpResponse>>(
        [connector = connector_, url] { return net::FetchPage(*connector, url); });
    return page ? std::move(*page) : std::nullopt;
}

std::int64_t Win32Network::EchoMs(const std::string& host) {
    return echo_.Ms(host);
}

}  // namespace tavro::win32
