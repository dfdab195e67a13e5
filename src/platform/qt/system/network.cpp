#include "platform/qt/system/network.h"

#include "app/waits.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {

LinuxNetwork::LinuxNetwork(net::Resolver& resolver) : connector_(net::MakeConnector(resolver)), echo_(resolver) {}

std::optional<HttpResponse> LinuxNetwork::FetchPage(const std::string& url) {
    // The window keeps painting and ticking while a worker waits for the page, which it stamps the moment the last
    // byte is in; it takes no input meanwhile.
    const InputHold hold;
    std::optional<std::optional<HttpResponse>> page = RunWhileLooping<std::optional<HttpResponse>>(
        [connector = connector_, url] { return net::FetchPage(*connector, url); });
    return page ? std::move(*page) : std::nullopt;
}

std::int64_t LinuxNetwork::EchoMs(const std::string& host) {
    return echo_.Ms(host);
}

}  // namespace tavro::qt
