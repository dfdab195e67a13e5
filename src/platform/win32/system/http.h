// A plain HTTP/1.1 GET over Winsock that always ends: one deadline covers resolving, connecting, sending and
// receiving, and the body has a ceiling.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavro::win32::sys {

constexpr int kHttpDeadlineMs = 10000;
constexpr std::size_t kHttpBodyLimit = 1024 * 1024;

struct HttpUrl {
    std::string host;  // without brackets for an IPv6 literal
    unsigned short port = 80;
    std::string path;        // starts with '/'
    std::string hostHeader;  // as the Host header wants it: host, with ":port" when the URL gave one
};

// "http://host[:port][/path]" (scheme in any case). Nothing for any other form, another scheme, a port outside
// 1..65535, control characters or blanks, or an overlong URL.
std::optional<HttpUrl> ParseHttpUrl(const std::string& url);

// Blocks the calling thread for at most `deadlineMs`. Only a complete 200 response yields its body; a body larger
// than `bodyLimit` counts as a failure rather than being cut, so the page parser never sees half a page.
std::optional<std::string> HttpFetch(const std::string& url, int deadlineMs = kHttpDeadlineMs,
                                     std::size_t bodyLimit = kHttpBodyLimit);

}  // namespace tavro::win32::sys
