// The echo through an unprivileged ICMP socket: no raw socket and no capability, only what the system's
// net.ipv4.ping_group_range allows this user. Where it allows none, every echo gives -1.
#pragma once

#include <cstdint>
#include <string>

namespace tavro::qt {

// One echo to `host` (name or IPv4 literal), everything (name resolution included) within `timeoutMs`. The round
// trip in ms, or -1 when no answer came or the system allows this user no echo socket.
std::int64_t EchoOnce(const std::string& host, int timeoutMs);

// Whether the system lets this user open an echo socket now.
bool EchoSocketAllowed();

}  // namespace tavro::qt
