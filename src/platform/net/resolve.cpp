/*
 * Turns host text into socket addresses with the port filled in. A literal is parsed at once with
 * AI_NUMERICHOST; only text made of host-name characters reaches the resolver's NameLookup, run
 * through lookups_ under a key of name and family and bounded by the caller's deadline.
 * InterleaveFamilies reorders a result so that its families alternate, and SystemResolver holds
 * the one Resolver that uses getaddrinfo.
 */
#include "platform/net/resolve.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace tavro::net {

namespace {

std::vector<Address> AddressesOf(const std::string& host, int family, int flags) {
    std::vector<Address> found;
    if (!SocketsReady()) return found;
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return found;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        // An entry longer than sockaddr_storage is skipped, so the memcpy below never writes past
        // a.storage.
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = static_cast<socklen_t>(ai->ai_addrlen);
        found.push_back(a);
    }
    freeaddrinfo(list);
    return found;
}

bool CanBeHostName(const std::string& host) {
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_')) return false;
    return true;
}

void SetPort(Address& a, unsigned short port) {
    if (a.storage.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = htons(port);
    else if (a.storage.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = htons(port);
}

}  // namespace

std::vector<Address> SystemNameLookup(const std::string& name, int family) {
    return AddressesOf(name, family, 0);
}

std::vector<Address> InterleaveFamilies(const std::vector<Address>& addresses) {
    std::vector<Address> first, other;
    // The first address's family picks the `first` list; front() is reached only inside the loop,
    // so empty input returns empty.
    for (const Address& a : addresses)
        (a.storage.ss_family == addresses.front().storage.ss_family ? first : other).push_back(a);
    std::vector<Address> ordered;
    // For example, first = [a, b] and other = [c] gives a, c, b.
    for (std::size_t i = 0; i < first.size() || i < other.size(); ++i) {
        if (i < first.size()) ordered.push_back(first[i]);
        if (i < other.size()) ordered.push_back(other[i]);
    }
    return ordered;
}

Resolver::Resolver(NameLookup lookup) : lookup_(std::move(lookup)) {}

std::vector<Address> Resolver::ResolveBefore(const std::string& host, unsigned short port, int family,
                                             Clock::time_point deadline) {
    if (host.empty() || host.size() > 253) return {};
    // A literal never asks the network, so it needs no thread.
    std::vector<Address> found = AddressesOf(host, family, AI_NUMERICHOST);
    if (found.empty()) {
        if (!CanBeHostName(host)) return {};
        // The lambda captures lookup_, host and family by value, so it refers to nothing in this
        // call. A Run that yields no value gives an empty list.
        found = lookups_
                    .Run(
                        host + '\n' + std::to_string(family),
                        [lookup = lookup_, host, family] { return lookup(host, family); }, deadline)
                    .value_or(std::vector<Address>{});
    }
    // The lookup's port does not matter, and a literal comes back with port 0, so every result
    // gets `port` here.
    for (Address& a : found) SetPort(a, port);
    return found;
}

Resolver& SystemResolver() {
    // A function-local static is built once, at the first call, even when several threads make it.
    static Resolver resolver;
    return resolver;
}

}  // namespace tavro::net
