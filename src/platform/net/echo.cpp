/*
 * Echoes to a host while remembering, between echoes, its name, its resolved address, when that
 * lookup started and when it last answered. Echoer asks these rules before each echo whether to
 * resolve the host again, opens its channel only when it has none, sends one echo against a single
 * deadline and reports the outcome back. EchoMonitor wraps an Echoer in a Latest, so the window's
 * repeated asks are answered from the last finished echo.
 */
#include "platform/net/echo.h"

#include <utility>
#include <vector>

namespace tavro::net {

bool EchoRules::NeedsLookup(const std::string& host, Clock::time_point now) const {
    return host != host_ || !address_ || now - lookedUp_ >= kEchoAddressLife;
}

void EchoRules::LookedUp(const std::string& host, std::optional<Address> address, Clock::time_point start) {
    host_ = host;
    address_ = std::move(address);
    lookedUp_ = start;
    // Silence is counted from the lookup, so a fresh address gets a full kEchoSilenceBeforeLookup
    // before it is dropped.
    heard_ = start;
}

void EchoRules::Ended(bool answered, Clock::time_point end) {
    if (answered)
        heard_ = end;
    else if (end - heard_ >= kEchoSilenceBeforeLookup)
        address_.reset();
}

Echoer::Echoer(OpenEchoChannel open, Resolver& resolver, Now now)
    : open_(std::move(open)), resolver_(resolver), now_(std::move(now)) {}

std::int64_t Echoer::Echo(const std::string& host, int timeoutMs) {
    if (timeoutMs <= 0) return -1;
    const Clock::time_point start = now_();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    if (rules_.NeedsLookup(host, start)) {
        const std::vector<Address> found = resolver_.ResolveBefore(host, 0, AF_INET, deadline);
        rules_.LookedUp(host, found.empty() ? std::nullopt : std::optional<Address>(found.front()), start);
        // Nothing resolved before the deadline: the empty address forces a new lookup on the next
        // echo.
        if (!rules_.Target()) return -1;
    }
    if (!channel_) {
        channel_ = open_();
        if (!channel_) return -1;
    }
    const EchoChannel::Reply reply = channel_->Echo(*rules_.Target(), deadline);
    const bool answered = reply.outcome == EchoChannel::Outcome::Answered;
    // A broken channel is dropped here; the next Echo opens a new one through open_.
    if (reply.outcome == EchoChannel::Outcome::Broken) channel_.reset();
    rules_.Ended(answered, now_());
    return answered ? reply.ms : -1;
}

EchoMonitor::EchoMonitor(OpenEchoChannel open, Resolver& resolver)
    : echoer_(std::move(open), resolver),
      latest_([this](const std::string& host) { return echoer_.Echo(host, kEchoTimeoutMs); }, std::int64_t{-1}) {}

}  // namespace tavro::net
