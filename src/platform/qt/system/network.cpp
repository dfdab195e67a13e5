#include "platform/qt/system/network.h"

#include "app/waits.h"
#include "platform/qt/system/echo.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {

LinuxNetwork::LinuxNetwork(net::Resolver& resolver)
    : connector_(net::MakeConnector(resolver)), echo_(&OpenEchoSocket, resolver) {}

std::optional<HttpResponse> LinuxNetwork::FetchPage(const std::string& url) {
    // The window keeps painting and ticking while a worker waits for the page, which it stamps the moment the last
    // byte is in; it takes no input meanwhile.
    const InputHold hold;
    std::optional<std::optional<HttpResponse>> page = RunWhileLooping<std::optional<HttpResponse>>(
        [connector = connector_, url] { return net::FetchPage(*connector, url); });
    return page ? std::move(*page) : std::nullopt;
}

std::int64_t LinuxNetwork::EchoMs(const std::string& host) {
    // The window asks every second. Where the system allows this user no echo socket, nothing is tried until the
    // next look, a while later, instead of waking a thread for a certain -1 each time.
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextSocketLook_) {
        echoAllowed_ = EchoSocketAllowed();
        nextSocketLook_ = now + std::chrono::seconds(30);
    }
    return echoAllowed_ ? echo_.Ms(host) : -1;
}

}  // namespace tavro::qt
