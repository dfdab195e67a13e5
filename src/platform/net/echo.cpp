#include "platform/net/echo.h"

#include <utility>
#include <vector>

namespace tavro::net {

Echoer::Echoer(OpenEchoChannel open, Resolver& resolver, Now now)
    : open_(std::move(open)), resolver_(resolver), now_(std::move(now)) {}

std::int64_t Echoer::Echo(const std::string& host, int timeoutMs) {
    if (timeoutMs <= 0) return -1;
    const Clock::time_point start = now_();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    if (host != host_ || !address_ || start - lookedUp_ >= kEchoAddressLife) {
        host_ = host;
        address_.reset();
        lookedUp_ = start;
        heard_ = start;
        const std::vector<Address> found = resolver_.ResolveBefore(host, 0, AF_INET, deadline);
        if (found.empty()) return -1;
        address_ = found.front();
    }
    if (!channel_) {
        channel_ = open_();
        if (!channel_) return -1;
        ++opened_;
    }
    const EchoChannel::Reply reply = channel_->Echo(*address_, deadline);
    const Clock::time_point end = now_();
    if (reply.outcome == EchoChannel::Outcome::Answered) {
        heard_ = end;
        return reply.ms;
    }
    if (reply.outcome == EchoChannel::Outcome::Broken) channel_.reset();
    if (end - heard_ >= kEchoSilenceBeforeLookup) address_.reset();
    return -1;
}

EchoMonitor::EchoMonitor(OpenEchoChannel open)
    : echoer_(std::move(open)),
      latest_([this](const Request& r) { return echoer_.Echo(r.host, r.timeoutMs); }, std::int64_t{-1}) {}

}  // namespace tavro::net
