// The HTTP response parser on any bytes, arriving in pieces of any sizes: the only parser fed straight from the
// network.
//
// Input: byte 0 picks the body limit and whether the server closes after the last piece; byte 1 how many of the
// bytes after it give piece sizes (0 to 15), which are used in turn, over and over (a size of 0 stands for all the
// rest); after them, the response. However the response is split, the outcome is the one it has when it arrives
// whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace {

using tavro::net::HttpResponseParser;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::size_t kLimits[] = {0, 1, 7, 64, 4096, tavro::net::kHttpBodyLimit};

struct Outcome {
    HttpResponseParser::Status status;
    std::string body;
};

Outcome Parse(const std::string& response, const std::vector<std::size_t>& sizes, std::size_t limit, bool close) {
    HttpResponseParser parser(limit);
    std::size_t at = 0, next = 0;
    while (at < response.size() && parser.status() == HttpResponseParser::Status::NeedMore) {
        std::size_t size = sizes.empty() ? 0 : sizes[next++ % sizes.size()];
        if (size == 0 || size > response.size() - at) size = response.size() - at;
        parser.Feed(response.data() + at, size);
        at += size;
    }
    if (close) parser.Close();
    const HttpResponseParser::Status end = parser.status();
    if (end != HttpResponseParser::Status::NeedMore) {
        // What comes after the end changes nothing.
        Check(parser.Feed("HTTP/1.1 200 OK\r\n\r\n") == end);
        Check(parser.Close() == end);
    }
    if (end == HttpResponseParser::Status::Done) Check(parser.body().size() <= limit);
    return {end, parser.body()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t limit = kLimits[(data[0] >> 1) % (sizeof kLimits / sizeof kLimits[0])];
    const bool close = data[0] & 1;
    std::size_t count = data[1] % 16;
    if (count > size - 2) count = size - 2;
    std::vector<std::size_t> sizes(data + 2, data + 2 + count);
    const std::string response(reinterpret_cast<const char*>(data) + 2 + count, size - 2 - count);

    const Outcome whole = Parse(response, {}, limit, close);
    const Outcome pieces = Parse(response, sizes, limit, close);
    Check(pieces.status == whole.status);
    if (whole.status == HttpResponseParser::Status::Done) Check(pieces.body == whole.body);
    return 0;
}
