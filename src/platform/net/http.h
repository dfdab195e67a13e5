// A plain HTTP/1.1 GET that always ends: one deadline covers resolving, connecting, sending and receiving, and the
// body has a ceiling. The protocol is here once; each platform gives the stream sockets it runs over.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ports.h"

namespace tavro::net {

using Clock = std::chrono::steady_clock;

constexpr int kHttpDeadlineMs = 10000;
constexpr std::size_t kHttpBodyLimit = 1024 * 1024;

// Milliseconds left until `deadline`, never negative.
int MsLeft(Clock::time_point deadline);

// A connected TCP stream whose every wait ends at a deadline.
class Stream {
public:
    virtual ~Stream() = default;
    // False on an error, or when the deadline came before everything was sent.
    virtual bool SendAll(const std::string& data, Clock::time_point deadline) = 0;
    enum class Received { Data, Closed, Failed };
    // Appends what has arrived to `into`, waiting until at least one byte has (Data), the peer has closed (Closed),
    // or an error or the deadline came first (Failed).
    virtual Received Receive(std::string& into, Clock::time_point deadline) = 0;
};

// Resolves `host` and connects to the first of its addresses that takes the connection, all before `deadline`.
// Nothing when that fails.
class Connector {
public:
    virtual ~Connector() = default;
    virtual std::unique_ptr<Stream> Connect(const std::string& host, unsigned short port,
                                            Clock::time_point deadline) = 0;
};

struct HttpUrl {
    std::string host;  // without brackets for an IPv6 literal
    unsigned short port = 80;
    std::string path;        // starts with '/'
    std::string hostHeader;  // as the Host header wants it: host, with ":port" when the URL gave one
};

// "http://host[:port][/path]" (scheme in any case). Nothing for any other form, another scheme, a port outside
// 1..65535, control characters or blanks, or an overlong URL.
std::optional<HttpUrl> ParseHttpUrl(const std::string& url);

// The response to a GET, taken as its bytes arrive in pieces of any size: the status line and header fields (after
// any 1xx interim responses), then a body delimited by chunks (extensions and trailer fields are skipped), by
// Content-Length, or by the server closing the connection. Only a complete 200 response yields its body; a body larger
// than `bodyLimit` is a failure rather than being cut. Bytes after the end of the response are ignored. It does no
// I/O: HttpFetch feeds it what the socket gives.
class HttpResponseParser {
public:
    enum class Status { NeedMore, Done, Failed };

    explicit HttpResponseParser(std::size_t bodyLimit = kHttpBodyLimit) : bodyLimit_(bodyLimit) {}

    // The next bytes as they arrived. Once Done or Failed, the status stays.
    Status Feed(const char* data, std::size_t size);
    Status Feed(const std::string& data) { return Feed(data.data(), data.size()); }
    // The server has closed the connection: the end of a body that runs until then, a failure for anything else
    // unfinished.
    Status Close();

    Status status() const { return status_; }
    // The body, once Done.
    const std::string& body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }

private:
    enum class Step { StatusLine, HeaderLine, ChunkSize, ChunkData, ChunkEnd, Trailer, LengthBody, CloseBody };
    enum class Line { Taken, Wait, TooLong };

    Status Parse();
    Status EndOfHead();
    Line TakeLine(std::string& line, std::size_t limit);
    std::size_t TakeBodyBytes(std::size_t most);

    std::size_t bodyLimit_;
    Status status_ = Status::NeedMore;
    Step step_ = Step::StatusLine;
    std::string buffer_;  // bytes arrived and not yet taken, from pos_ on
    std::size_t pos_ = 0;
    std::size_t scanned_ = 0;  // no line end in buffer_ before this
    std::size_t headBytes_ = 0;
    std::size_t trailerBytes_ = 0;
    int code_ = 0;
    bool chunked_ = false;
    bool hasLength_ = false;
    unsigned long long length_ = 0;
    unsigned long long left_ = 0;  // of the current chunk or the Content-Length body
    std::string body_;
};

// Blocks the calling thread for at most `deadlineMs`. Only a complete 200 response yields its body; a body larger
// than `bodyLimit` counts as a failure rather than being cut, so the page parser never sees half a page.
std::optional<std::string> HttpFetch(Connector& connector, const std::string& url, int deadlineMs = kHttpDeadlineMs,
                                     std::size_t bodyLimit = kHttpBodyLimit);

// The page as the program fetches it: HttpFetch's body, stamped with SteadyClockMs the moment its last byte is in, on
// the thread that received it.
std::optional<HttpResponse> FetchPage(Connector& connector, const std::string& url);

}  // namespace tavro::net
