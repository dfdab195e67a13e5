#include "platform/net/http.h"

#include <cctype>
#include <cstring>

namespace tavro::net {

namespace {

constexpr std::size_t kMaxUrl = 4096;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Digits only, no sign, no overflow.
bool ParseDecimal(const std::string& s, unsigned long long limit, unsigned long long& out) {
    if (s.empty()) return false;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > limit) return false;
    }
    out = v;
    return true;
}

// The response as it arrives: bytes read but not yet consumed sit in `buffer`.
class Reader {
public:
    Reader(Stream& stream, Clock::time_point deadline) : stream_(stream), deadline_(deadline) {}

    std::string buffer;
    bool closed = false;

    // Reads one more piece of whatever has arrived. False on error, timeout or when the peer has closed.
    bool More() {
        if (closed) return false;
        switch (stream_.Receive(buffer, deadline_)) {
            case Stream::Received::Data:
                return true;
            case Stream::Received::Closed:
                closed = true;
                return false;
            case Stream::Received::Failed:
                break;
        }
        return false;
    }

    // A line ending in CRLF (or a bare LF), without its ending; gives up past `limit` bytes.
    bool Line(std::string& line, std::size_t limit) {
        for (;;) {
            const std::size_t lf = buffer.find('\n');
            if (lf != std::string::npos) {
                line = buffer.substr(0, lf);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                buffer.erase(0, lf + 1);
                return true;
            }
            if (buffer.size() > limit || !More()) return false;
        }
    }

    // Moves exactly `n` bytes to `out`.
    bool Exactly(std::size_t n, std::string& out) {
        while (buffer.size() < n)
            if (!More()) return false;
        out.append(buffer, 0, n);
        buffer.erase(0, n);
        return true;
    }

private:
    Stream& stream_;
    Clock::time_point deadline_;
};

struct ResponseHead {
    int status = 0;
    bool chunked = false;
    bool hasLength = false;
    unsigned long long length = 0;
};

bool ReadHead(Reader& reader, ResponseHead& head) {
    std::size_t headerBytes = 0;
    for (;;) {  // 1xx interim responses precede the real one
        std::string statusLine;
        if (!reader.Line(statusLine, kMaxHeaderBytes)) return false;
        headerBytes += statusLine.size();
        // "HTTP/1.1 200 OK"
        if (!StartsWithNoCase(statusLine, "HTTP/")) return false;
        const std::size_t sp = statusLine.find(' ');
        if (sp == std::string::npos || statusLine.size() < sp + 4) return false;
        unsigned long long status = 0;
        if (!ParseDecimal(statusLine.substr(sp + 1, 3), 999, status)) return false;
        head = ResponseHead{};
        head.status = static_cast<int>(status);
        for (;;) {
            std::string line;
            if (!reader.Line(line, kMaxHeaderBytes)) return false;
            headerBytes += line.size() + 2;
            if (headerBytes > kMaxHeaderBytes) return false;
            if (line.empty()) break;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string name = Lower(Trim(line.substr(0, colon)));
            const std::string value = Lower(Trim(line.substr(colon + 1)));
            if (name == "transfer-encoding") {
                if (value.find("chunked") != std::string::npos) head.chunked = true;
            } else if (name == "content-length") {
                unsigned long long n = 0;
                if (!ParseDecimal(value, ~0ULL / 16, n)) return false;
                if (head.hasLength && n != head.length) return false;
                head.hasLength = true;
                head.length = n;
            }
        }
        if (head.status >= 100 && head.status < 200) continue;
        return true;
    }
}

bool ReadChunked(Reader& reader, std::string& body, std::size_t limit) {
    for (;;) {
        std::string sizeLine;
        if (!reader.Line(sizeLine, 1024)) return false;
        const std::size_t semi = sizeLine.find(';');  // chunk extensions are ignored
        const std::string hex = Trim(sizeLine.substr(0, semi));
        if (hex.empty() || hex.size() > 15) return false;
        unsigned long long size = 0;
        for (char c : hex) {
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (std::tolower(static_cast<unsigned char>(c)) >= 'a' &&
                             std::tolower(static_cast<unsigned char>(c)) <= 'f')
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
            if (d < 0) return false;
            size = size * 16 + static_cast<unsigned>(d);
        }
        if (size == 0) break;
        if (size > limit - body.size()) return false;
        if (!reader.Exactly(static_cast<std::size_t>(size), body)) return false;
        std::string crlf;
        if (!reader.Line(crlf, 2) || !crlf.empty()) return false;
    }
    // Trailer fields, if any, up to the empty line; a server that closes right after the last chunk is fine too.
    std::size_t trailerBytes = 0;
    for (;;) {
        std::string line;
        if (!reader.Line(line, kMaxHeaderBytes)) return reader.closed && reader.buffer.empty();
        trailerBytes += line.size() + 2;
        if (line.empty()) return true;
        if (trailerBytes > kMaxHeaderBytes) return false;
    }
}

}  // namespace

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<HttpUrl> ParseHttpUrl(const std::string& url) {
    if (url.size() > kMaxUrl || !StartsWithNoCase(url, "http://")) return std::nullopt;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    const std::string rest = url.substr(7);
    const std::size_t slash = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (path[0] != '/') path = "/" + path;
    if (const std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;

    HttpUrl out;
    std::string portText;
    bool hasPort = false;
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        out.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
            hasPort = true;
        }
    } else {
        const std::size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    if (out.host.empty() || out.host.size() > 253) return std::nullopt;
    for (char c : out.host)
        if (c == '[' || c == ']' || c == '/' || c == '\\') return std::nullopt;
    if (hasPort) {
        unsigned long long port = 0;
        if (!ParseDecimal(portText, 65535, port) || port == 0) return std::nullopt;
        out.port = static_cast<unsigned short>(port);
    }
    out.path = path;
    out.hostHeader = authority;
    return out;
}

std::optional<std::string> HttpFetch(Connector& connector, const std::string& url, int deadlineMs,
                                     std::size_t bodyLimit) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    const std::optional<HttpUrl> parsed = ParseHttpUrl(url);
    if (!parsed) return std::nullopt;

    const std::unique_ptr<Stream> stream = connector.Connect(parsed->host, parsed->port, deadline);
    if (!stream) return std::nullopt;

    const std::string request = "GET " + parsed->path + " HTTP/1.1\r\nHost: " + parsed->hostHeader +
                                "\r\nAccept: */*\r\nUser-Agent: tavro\r\nConnection: close\r\n\r\n";
    if (!stream->SendAll(request, deadline)) return std::nullopt;

    Reader reader(*stream, deadline);
    ResponseHead head;
    if (!ReadHead(reader, head) || head.status != 200) return std::nullopt;

    std::string body;
    if (head.chunked) {
        if (!ReadChunked(reader, body, bodyLimit)) return std::nullopt;
    } else if (head.hasLength) {
        if (head.length > bodyLimit) return std::nullopt;
        if (!reader.Exactly(static_cast<std::size_t>(head.length), body)) return std::nullopt;
    } else {
        // The body runs until the server closes the connection.
        while (reader.More())
            if (reader.buffer.size() > bodyLimit) return std::nullopt;
        if (!reader.closed || reader.buffer.size() > bodyLimit) return std::nullopt;
        body.swap(reader.buffer);
    }
    return body;
}

}  // namespace tavro::net
