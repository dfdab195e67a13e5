/*
 * Fetches one page over plain HTTP. ParseHttpUrl splits the URL into host, port, path and Host
 * header. HttpFetch connects, sends a single GET and feeds every received piece to
 * HttpResponseParser until it settles on Done or Failed. The parser is a state machine over step_:
 * status line, header lines, then a chunked, length-bounded or close-bounded body. It keeps
 * buffer_, pos_ (the next unread byte) and scanned_ (how far a line's LF has been searched), and
 * bounds the URL, the head, the chunk-size lines and the body so memory cannot grow without limit.
 */
#include "platform/net/http.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/text.h"

namespace tavro::net {

namespace {

constexpr std::size_t kMaxUrl = 4096;
// Caps a single head line and the running total of the head, and the same for the trailer.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxChunkSizeLine = 1024;  // the size and any extensions

// Bytes go through unsigned char because std::tolower is undefined for negative char values.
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

// The blanks around a field's name and value, and a chunk's size: spaces and tabs, and at the end also a carriage
// return left over from a line that ended in more than one.
std::string TrimField(const std::string& s) {
    return std::string(Trim(s, " \t", " \t\r"));
}

// Digits only, no sign, no overflow.
bool ParseDecimal(const std::string& s, unsigned long long limit, unsigned long long& out) {
    if (s.empty()) return false;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Checked after every digit; callers pass limits up to ~0ULL/16, so v*10+9 cannot wrap
        // before the check.
        if (v > limit) return false;
    }
    out = v;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A deadline already past gives 0 ms, not a negative wait.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<HttpUrl> ParseHttpUrl(const std::string& url) {
    if (url.size() > kMaxUrl || !StartsWithNoCase(url, "http://")) return std::nullopt;
    // Spaces and control bytes are refused, so no byte of the URL can split the request line or
    // the Host line built from it.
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
    // A bracketed literal: "[::1]:8080" gives the host "::1" and the port 8080.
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
        // The first colon splits host from port; a second colon stays in portText and ParseDecimal
        // rejects it.
        const std::size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    // 253 is the longest a DNS name can be in text.
    if (out.host.empty() || out.host.size() > 253) return std::nullopt;
    for (char c : out.host)
        if (c == '[' || c == ']' || c == '/' || c == '\\') return std::nullopt;
    // Without a port, out.port keeps its default from HttpUrl; a port of 0 or above 65535 is
    // refused.
    if (hasPort) {
        unsigned long long port = 0;
        if (!ParseDecimal(portText, 65535, port) || port == 0) return std::nullopt;
        out.port = static_cast<unsigned short>(port);
    }
    out.path = path;
    // The Host header repeats the authority exactly as written, brackets and port included.
    out.hostHeader = authority;
    return out;
}

HttpResponseParser::Status HttpResponseParser::Feed(const char* data, std::size_t size) {
    // Once Done or Failed, further bytes are ignored.
    if (status_ != Status::NeedMore) return status_;
    buffer_.append(data, size);
    status_ = Parse();
    // What has been taken goes: between pieces the buffer holds an unfinished line at most.
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        // scanned_ moves with the erase: buffer 100 bytes, pos_ 60, scanned_ 100 leaves 40 bytes
        // with scanned_ 40.
        scanned_ = scanned_ > pos_ ? scanned_ - pos_ : 0;
        pos_ = 0;
    }
    return status_;
}

HttpResponseParser::Status HttpResponseParser::Close() {
    if (status_ != Status::NeedMore) return status_;
    // Only a close-bounded body, or a close that lands exactly between trailer lines, ends well; a
    // close mid-head, mid-chunk or short of Content-Length fails.
    if (step_ == Step::CloseBody) {
        status_ = Status::Done;
    } else if (step_ == Step::Trailer && pos_ == buffer_.size()) {
        status_ = Status::Done;  // a server that closes right after the last chunk, or between trailer fields
    } else {
        status_ = Status::Failed;
    }
    return status_;
}

// A line ending in CRLF (or a bare LF), without its ending. TooLong when more than `limit` bytes come before its LF,
// whether they arrived with it or before it: the same bytes must give the same outcome however the network splits
// them.
HttpResponseParser::Line HttpResponseParser::TakeLine(std::string& line, std::size_t limit) {
    // The search resumes where the last one stopped, so every byte is searched for an LF at most
    // once.
    const std::size_t lf = buffer_.find('\n', std::max(pos_, scanned_));
    if (lf == std::string::npos) {
        scanned_ = buffer_.size();
        // With no LF yet, a waiting line over the limit fails at once instead of growing the
        // buffer.
        return buffer_.size() - pos_ > limit ? Line::TooLong : Line::Wait;
    }
    if (lf - pos_ > limit) return Line::TooLong;
    line.assign(buffer_, pos_, lf - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = lf + 1;
    return Line::Taken;
}

// Moves up to `most` of the bytes that have arrived to the body; how many it moved.
std::size_t HttpResponseParser::TakeBodyBytes(std::size_t most) {
    const std::size_t n = std::min(most, buffer_.size() - pos_);
    body_.append(buffer_, pos_, n);
    pos_ += n;
    return n;
}

HttpResponseParser::Status HttpResponseParser::EndOfHead() {
    if (code_ >= 100 && code_ < 200) {  // an interim response: the real one follows
        step_ = Step::StatusLine;
        return Status::NeedMore;
    }
    // Only 200 is accepted; chunked takes precedence over Content-Length, and a length above
    // bodyLimit_ fails before any body arrives.
    if (code_ != 200) return Status::Failed;
    if (chunked_) {
        step_ = Step::ChunkSize;
    } else if (hasLength_) {
        if (length_ > bodyLimit_) return Status::Failed;
        left_ = length_;
        step_ = Step::LengthBody;
    } else {
        step_ = Step::CloseBody;  // the body runs until the server closes the connection
    }
    return Status::NeedMore;
}

// Each turn of the loop first takes a line or body bytes for the current step, then acts on the
// line; it returns when bytes run short or an outcome is known.
HttpResponseParser::Status HttpResponseParser::Parse() {
    std::string line;
    for (;;) {
        switch (step_) {
            case Step::StatusLine:
            case Step::HeaderLine:
            case Step::ChunkSize:
            case Step::ChunkEnd:
            case Step::Trailer: {
                // The chunk end may hold only "\r" or nothing, so a limit of 2 is enough to reject
                // any data after a chunk.
                const std::size_t limit = step_ == Step::ChunkSize  ? kMaxChunkSizeLine
                                          : step_ == Step::ChunkEnd ? 2
                                                                    : kMaxHeaderBytes;
                const Line got = TakeLine(line, limit);
                if (got == Line::Wait) return Status::NeedMore;
                if (got == Line::TooLong) return Status::Failed;
                break;
            }
            case Step::ChunkData:
                left_ -= TakeBodyBytes(static_cast<std::size_t>(left_));
                if (left_ > 0) return Status::NeedMore;
                step_ = Step::ChunkEnd;
                continue;
            case Step::LengthBody:
                left_ -= TakeBodyBytes(static_cast<std::size_t>(left_));
                // A Content-Length of 0 is Done at once; bytes beyond length_ are left unread.
                return left_ == 0 ? Status::Done : Status::NeedMore;
            case Step::CloseBody:
                TakeBodyBytes(buffer_.size() - pos_);
                // Such a body only finishes through Close; it fails as soon as it passes
                // bodyLimit_.
                return body_.size() > bodyLimit_ ? Status::Failed : Status::NeedMore;
        }

        switch (step_) {
            case Step::StatusLine: {
                // "HTTP/1.1 200 OK"
                headBytes_ += line.size();
                if (!StartsWithNoCase(line, "HTTP/")) return Status::Failed;
                const std::size_t sp = line.find(' ');
                // Needs three characters after the first space: "HTTP/1.1 200" has sp = 8 and a
                // size of 12.
                if (sp == std::string::npos || line.size() < sp + 4) return Status::Failed;
                unsigned long long code = 0;
                if (!ParseDecimal(line.substr(sp + 1, 3), 999, code)) return Status::Failed;
                code_ = static_cast<int>(code);
                // Cleared per status line so an interim response's fields cannot carry over to the
                // real one.
                chunked_ = hasLength_ = false;
                length_ = 0;
                step_ = Step::HeaderLine;
                break;
            }
            case Step::HeaderLine: {
                headBytes_ += line.size() + 2;
                if (headBytes_ > kMaxHeaderBytes) return Status::Failed;
                if (line.empty()) {
                    const Status next = EndOfHead();
                    if (next != Status::NeedMore) return next;
                    break;
                }
                const std::size_t colon = line.find(':');
                // A line without a colon is skipped, not rejected.
                if (colon == std::string::npos) break;
                const std::string name = Lower(TrimField(line.substr(0, colon)));
                const std::string value = Lower(TrimField(line.substr(colon + 1)));
                if (name == "transfer-encoding") {
                    if (value.find("chunked") != std::string::npos) chunked_ = true;
                } else if (name == "content-length") {
                    unsigned long long n = 0;
                    // Equal duplicate lengths are accepted; differing ones fail.
                    if (!ParseDecimal(value, ~0ULL / 16, n)) return Status::Failed;
                    if (hasLength_ && n != length_) return Status::Failed;
                    hasLength_ = true;
                    length_ = n;
                }
                break;
            }
            case Step::ChunkSize: {
                // "1a;ext=x" gives "1a", which is 26 bytes.
                const std::string hex = TrimField(line.substr(0, line.find(';')));  // chunk extensions are ignored
                // At most 15 hex digits keeps size below 2^60, so size*16 cannot wrap.
                if (hex.empty() || hex.size() > 15) return Status::Failed;
                unsigned long long size = 0;
                for (char c : hex) {
                    const int d = HexDigit(c);
                    if (d < 0) return Status::Failed;
                    size = size * 16 + static_cast<unsigned>(d);
                }
                if (size == 0) {
                    // Trailer fields, if any, up to the empty line.
                    step_ = Step::Trailer;
                    break;
                }
                // Each chunk is checked before its bytes are taken, so body_ never exceeds
                // bodyLimit_ and the subtraction cannot wrap: with a limit of 1000 and 900 bytes
                // taken, a chunk of 200 fails.
                if (size > bodyLimit_ - body_.size()) return Status::Failed;
                left_ = size;
                step_ = Step::ChunkData;
                break;
            }
            case Step::ChunkEnd:
                if (!line.empty()) return Status::Failed;
                step_ = Step::ChunkSize;
                break;
            case Step::Trailer:
                trailerBytes_ += line.size() + 2;
                // Trailer fields are only counted toward the limit; an empty line ends the
                // message.
                if (line.empty()) return Status::Done;
                if (trailerBytes_ > kMaxHeaderBytes) return Status::Failed;
                break;
            default:
                break;
        }
    }
}

std::optional<std::string> HttpFetch(Connector& connector, const std::string& url, int deadlineMs,
                                     std::size_t bodyLimit) {
    // One deadline covers the connect, the send and every receive.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    const std::optional<HttpUrl> parsed = ParseHttpUrl(url);
    if (!parsed) return std::nullopt;

    const std::unique_ptr<Stream> stream = connector.Connect(parsed->host, parsed->port, deadline);
    if (!stream) return std::nullopt;

    // Connection: close lets a body without length or chunks end when the server closes.
    const std::string request = "GET " + parsed->path + " HTTP/1.1\r\nHost: " + parsed->hostHeader +
                                "\r\nAccept: */*\r\nUser-Agent: tavro\r\nConnection: close\r\n\r\n";
    if (!stream->SendAll(request, deadline)) return std::nullopt;

    HttpResponseParser parser(bodyLimit);
    std::string piece;
    // A Closed piece always settles the status, because Close returns Done or Failed.
    while (parser.status() == HttpResponseParser::Status::NeedMore) {
        piece.clear();
        switch (stream->Receive(piece, deadline)) {
            case Stream::Received::Data:
                parser.Feed(piece);
                break;
            case Stream::Received::Closed:
                parser.Close();
                break;
            case Stream::Received::Failed:
                return std::nullopt;
        }
    }
    if (parser.status() != HttpResponseParser::Status::Done) return std::nullopt;
    return parser.TakeBody();
}

std::optional<HttpResponse> FetchPage(Connector& connector, const std::string& url) {
    std::optional<std::string> body = HttpFetch(connector, url);
    if (!body) return std::nullopt;
    // The arrival is stamped only once the whole body is in.
    return HttpResponse{std::move(*body), SteadyClockMs()};
}

}  // namespace tavro::net
