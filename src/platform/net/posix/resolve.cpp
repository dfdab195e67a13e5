/*
 * Turns a host and port into socket addresses before a deadline. IPv4 and IPv6 literals are parsed
 * at once on the caller's thread. Names that pass a character check go to a NameLookup, normally
 * getaddrinfo, through a OneInFlight that runs each lookup on its own thread and stops waiting at
 * the deadline. One process-wide Resolver serves the free functions.
 */
#include "platform/net/posix/resolve.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>
#include <utility>

namespace tavro::net::posix {

namespace {

std::vector<Address> Lookup(const std::string& host, unsigned short port, int family, int flags) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    std::vector<Address> found;
    // When getaddrinfo fails, no list was allocated, so there is nothing to free and the result is
    // empty.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return found;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        // Only IPv4 and IPv6 entries are kept, and only those whose length fits in
        // sockaddr_storage, so the memcpy below stays inside `storage`.
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        found.push_back(a);
    }
    freeaddrinfo(list);
    return found;
}

std::vector<Address> SystemLookup(const std::string& host, unsigned short port, int family) {
    return Lookup(host, port, family, 0);
}

}  // namespace

Resolver::Resolver(NameLookup lookup) : lookup_(std::move(lookup)) {}

std::vector<Address> Resolver::ResolveBefore(const std::string& host, unsigned short port, int family,
                                             Clock::time_point deadline) {
    // 253 characters is the longest name the check allows; empty or longer hosts fail without any
    // lookup.
    if (host.empty() || host.size() > 253) return {};
    // A literal never asks the network, so it needs no thread.
    std::vector<Address> literal = Lookup(host, port, family, AI_NUMERICHOST);
    if (!literal.empty()) return literal;
    // Only what can be a host name goes to the resolver: a settings value of any bytes must not become a query.
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_')) return {};
    // The key joins host, port and family with newlines, for example "example.org", "80" and
    // "\n<family>". The results carry the port, so each triple is its own flight. A newline cannot
    // occur in a host that passed the check above. The lambda holds a copy of `lookup_`, not the
    // Resolver.
    return lookups_
        .Run(
            host + '\n' + std::to_string(port) + '\n' + std::to_string(family),
            [lookup = lookup_, host, port, family] { return lookup(host, port, family); }, deadline)
        .value_or(std::vector<Address>{});
}

Resolver& SystemResolver() {
    // Built on first use and then shared by every caller.
    static Resolver resolver(&SystemLookup);
    return resolver;
}

std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline) {
    return SystemResolver().ResolveBefore(host, port, family, deadline);
}

std::uint64_t NameLookupsStarted() {
    return SystemResolver().LookupsStarted();
}

}  // namespace tavro::net::posix
