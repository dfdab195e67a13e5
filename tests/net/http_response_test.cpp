// The response parser on its own, fed the same bytes whole, one byte at a time and in pieces of a few: the outcome
// must not depend on how the network splits a response.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/http.h"

using tavro::net::HttpResponseParser;

namespace {

struct ResponseCase {
    const char* name;
    std::string bytes;
    bool close;                       // the server closes after the last byte
    std::optional<std::string> body;  // nothing: the fetch fails
};

// Feeds the bytes in pieces of `piece` bytes, the last possibly shorter (10 bytes in pieces of 7
// go as 7, then 3). It closes the connection only after every piece, if the case asks for it, and
// gives the body only when the parser ends Done; any other status counts as a failed fetch.
std::optional<std::string> Parse(const std::string& bytes, std::size_t piece, bool close, std::size_t limit) {
    HttpResponseParser parser(limit);
    // Feeding stops once the status leaves NeedMore, so bytes after a finished or failed response
    // never reach the parser.
    for (std::size_t at = 0; at < bytes.size() && parser.status() == HttpResponseParser::Status::NeedMore; at += piece)
        parser.Feed(bytes.substr(at, piece));
    // A close-delimited body can only end here: without the close, the "never closed" case stays
    // NeedMore and yields nothing.
    if (close) parser.Close();
    if (parser.status() != HttpResponseParser::Status::Done) return std::nullopt;
    return parser.TakeBody();
}

}  // namespace

TEST(HttpResponseParser, TheOutcomeDoesNotDependOnHowTheBytesArrive) {
    const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const ResponseCase cases[] = {
        {"close-delimited", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody bytes", true, "body bytes"},
        {"close-delimited, never closed", "HTTP/1.1 200 OK\r\n\r\nbody", false, std::nullopt},
        {"content-length, bytes after it ignored", "HTTP/1.0 200 OK\nContent-Length: 5\n\nhelloXYZ", false, "hello"},
        {"content-length, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", true, std::nullopt},
        {"interim response first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
         "ok"},
        {"chunked with extensions and trailer fields",
         chunkedHead + "5;a=b\r\nhello\r\n1a ; x\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Sum: 1\r\n\r\n", false,
         "helloabcdefghijklmnopqrstuvwxyz"},
        {"chunked, closed right after the last chunk", chunkedHead + "2\r\nok\r\n0\r\n", true, "ok"},
        {"chunked, closed inside a trailer field", chunkedHead + "2\r\nok\r\n0\r\nX-Su", true, std::nullopt},
        {"chunked, no line end after the data", chunkedHead + "2\r\nokX\r\n0\r\n\r\n", false, std::nullopt},
        // A size line past its limit fails even when it arrives in one piece with its line end.
        {"chunk extension past the size line's limit",
         chunkedHead + "2;" + std::string(2000, 'x') + "\r\nok\r\n0\r\n\r\n", false, std::nullopt},
        {"chunk size line at its limit", chunkedHead + "2;" + std::string(1020, 'x') + "\r\nok\r\n0\r\n\r\n", false,
         "ok"},
        {"not 200", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", true, std::nullopt},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", true, std::nullopt},
    };
    for (const ResponseCase& c : cases) {
        // Every case runs three ways: as one piece, one byte at a time, and in pieces of seven,
        // whose edges fall inside lines. All three must give the same outcome.
        for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            EXPECT_EQ(Parse(c.bytes, piece, c.close, tavro::net::kHttpBodyLimit), c.body);
        }
    }
}

// Each shape carries the eleven-byte body "hello world", by Content-Length, by close and by
// chunks.
TEST(HttpResponseParser, ABodyOverTheLimitFailsRatherThanBeingCut) {
    const std::string shapes[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world",
        "HTTP/1.1 200 OK\r\n\r\nhello world",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
    };
    for (const std::string& bytes : shapes) {
        SCOPED_TRACE(bytes);
        // At a limit of 11 the body comes whole; at 10 the fetch fails rather than giving ten
        // bytes.
        EXPECT_EQ(Parse(bytes, 3, true, 11), "hello world");
        EXPECT_EQ(Parse(bytes, 3, true, 10), std::nullopt);
    }
}
