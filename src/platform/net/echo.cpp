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

EchoMonitor::EchoMonitor(OpenEchoChannel open, Resolver& resolver)
    : echoer_(std::move(open), resolver),
      latest_([this](const std::string& host) { return echoer_.Echo(host, kEchoTimeoutMs); }, std::int64_t{-1}) {}

}  // namespace tavro::net
