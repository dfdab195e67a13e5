/*
 * Resolves host names to addresses by a deadline. A literal IPv4 or IPv6 address is parsed at
 * once. Any other text must look like a host name before it goes to the lookup, which is either
 * getaddrinfo or the one a test put in its place. g_lookups runs the lookups keyed by name and
 * family and hands back nothing once the caller's deadline passes. The port is filled in last, on
 * each caller's own copy.
 */
#include "platform/win32/system/resolve.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/net/one_in_flight.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/winsock.h"

namespace tavro::win32::sys {

namespace {

// Guards only g_replacement; g_lookups is shared by every caller.
std::mutex g_replacementMutex;
NameLookup g_replacement;
net::OneInFlight<std::vector<Address>> g_lookups;

std::vector<Address> FromAddrInfo(const ADDRINFOW* list, unsigned short port);

std::vector<Address> SystemLookup(const std::wstring& name, int family) {
    std::vector<Address> found;
    if (!EnsureWinsock()) return found;
    ADDRINFOW hints{};
    hints.ai_family = family;
    // One socket type, so each address comes back once rather than once per type.
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* list = nullptr;
    // Any failure leaves the result empty.
    if (GetAddrInfoW(name.c_str(), nullptr, &hints, &list) == 0) {
        found = FromAddrInfo(list, 0);
        FreeAddrInfoW(list);
    }
    return found;
}

void SetPort(Address& a, unsigned short port) {
    if (a.storage.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = htons(port);
    else
        reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = htons(port);
}

std::vector<Address> FromAddrInfo(const ADDRINFOW* list, unsigned short port) {
    std::vector<Address> out;
    for (const ADDRINFOW* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        // Entries too large for sockaddr_storage are skipped.
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = static_cast<int>(ai->ai_addrlen);
        // Here the port is 0: results are shared by name and family, and ResolveBefore sets each
        // caller's port afterwards.
        SetPort(a, port);
        out.push_back(a);
    }
    return out;
}

// IPv4 is tried first whatever the family; IPv6 only when the family is not AF_INET. "::1" with
// AF_INET gives false here, and the name check in ResolveBefore then rejects its ':'.
bool LiteralAddress(const std::string& host, unsigned short port, int family, Address& out) {
    sockaddr_in v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&out.storage, &v4, sizeof v4);
        out.length = sizeof v4;
        return true;
    }
    sockaddr_in6 v6{};
    if (family != AF_INET && inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&out.storage, &v6, sizeof v6);
        out.length = sizeof v6;
        return true;
    }
    return false;
}

}  // namespace

std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline) {
    // 253 characters is the longest DNS name.
    if (host.empty() || host.size() > 253) return {};
    Address literal;
    if (LiteralAddress(host, port, family, literal)) return {literal};
    // Only what can be a host name goes to the resolver: a settings value of any bytes must not become a query.
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_')) return {};

    const std::wstring name = Widen(host);
    NameLookup resolve;
    {
        std::lock_guard<std::mutex> lock(g_replacementMutex);
        // Copied under the lock and called outside it, so a slow lookup never holds the mutex.
        resolve = g_replacement ? g_replacement : NameLookup(&SystemLookup);
    }
    // The key is the host, a newline and the family number, so one name in two families gives two
    // lookups; a lookup not done by the deadline, or not started, yields an empty list.
    std::vector<Address> result = g_lookups
                                      .Run(
                                          host + '\n' + std::to_string(family),
                                          [resolve, name, family] { return resolve(name, family); }, deadline)
                                      .value_or(std::vector<Address>{});
    // Every result, a literal's excepted, left the lookup with port 0.
    for (Address& a : result) SetPort(a, port);
    return result;
}

void ReplaceNameLookup(NameLookup lookup) {
    std::lock_guard<std::mutex> lock(g_replacementMutex);
    // An empty function brings back SystemLookup.
    g_replacement = std::move(lookup);
}

std::uint64_t NameLookupsStarted() {
    return g_lookups.Started();
}

std::size_t NameLookupsInFlight() {
    return g_lookups.InFlight();
}

}  // namespace tavro::win32::sys
