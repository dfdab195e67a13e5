#include "test_server.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/codec.h"

namespace {

// Builds a whole reply that ends with Connection: close. With withLength false the Content-Length
// line is left out, so only the server's close ends the body. For example, Response("200 OK",
// "hello") gives a head with Content-Length: 5, then the five bytes.
std::string Response(const std::string& status, const std::string& body, bool withLength = true) {
    std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n" + body;
}

}  // namespace

std::string TestServer::GbkPage() {
    // "服务器时间:" in GBK, then bytes of every value, NUL included.
    std::string page = "<html>\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xB1\xBC\xE4:";
    // Built from a pointer and an explicit length of 7, because a plain literal would stop at its
    // first zero byte.
    page += std::string("\0\x01\x7f\x80\xff\r\n", 7);
    page += "document.write('2026\xC4\xEA');</html>";
    return page;
}

// Binds to port 0 so the kernel picks a free port, then reads the chosen one back with getsockname
// for Url and port. The acceptor starts last, once listener_ and port_ are set, since it reads
// listener_.
TestServer::TestServer() {
    test_sockets::Start();
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 16);
    test_sockets::Length len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

// Order matters. stop_ comes first, so Accept leaves its loop within one 20 ms select and every
// handler's Sleep or SendAll returns. The acceptor is joined before the handler list is walked, so
// no thread is added during the joins. Only Accept takes mutex_, so holding it here blocks no
// handler.
TestServer::~TestServer() {
    stop_ = true;
    acceptor_.join();
    test_sockets::Close(listener_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : handlers_) t.join();
    test_sockets::Stop();
}

// Replaces any page already set for path. Serve looks it up under the same mutex, so requests
// whose head arrives after the change see it.
void TestServer::SetPage(const std::string& path, std::function<std::string()> body) {
    std::lock_guard<std::mutex> lock(routesMutex_);
    pages_[path] = std::move(body);
}

// An alias is applied once, before the page lookup. A path may alias a set page or a fixed path,
// but aliases are not followed in chains.
void TestServer::Alias(const std::string& path, const std::string& as) {
    std::lock_guard<std::mutex> lock(routesMutex_);
    aliases_[path] = as;
}

std::string TestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Sleeps in 10 ms steps rather than once, so a stopping server wakes every waiting handler within
// about 10 ms. It returns false whenever stop_ was seen, even at the end of the full wait.
bool TestServer::Sleep(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stop_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stop_;
}

// Loops because send may take only part of the buffer. It gives up on an error or a send timed out
// by SetSendTimeout (n <= 0). When stop_ is set it leaves early, and the false result shows not
// all the data went.
bool TestServer::SendAll(test_sockets::Handle s, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size() && !stop_) {
        const auto n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), test_sockets::kSendFlags);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return sent == data.size();
}

// Polls with a 20 ms select rather than blocking in accept, so the loop rechecks stop_ and the
// destructor's join returns promptly. Each connection gets its own thread, kept for the destructor
// to join, so a handler that stalls for seconds holds up no other.
void TestServer::Accept() {
    while (!stop_) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval tv{0, 20000};
        if (select(static_cast<int>(listener_) + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        const test_sockets::Handle client = accept(listener_, nullptr, nullptr);
        if (client == test_sockets::kNone) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.emplace_back([this, client] { Serve(client); });
    }
}

// Handles one connection on its own thread. Whichever branch is taken, the send side is shut and
// the socket closed at the end.
void TestServer::Serve(test_sockets::Handle client) {
    // A client that has stopped reading (it gave up on an oversized page) must not hold a send, and with it the
    // server's end, for ever.
    test_sockets::SetSendTimeout(client, 2000);
    // Read the request head.
    std::string request;
    char buf[4096];
    // Reads until the blank line that ends the head, 64 KiB without one, the peer closing, an
    // error or stop. The request body is never read. Each select waits only 20 ms, so stop_ is
    // rechecked often.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stop_) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(client, &set);
        timeval tv{0, 20000};
        if (select(static_cast<int>(client) + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        const auto n = recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    // The path is the text between the first two spaces of the request line, so "GET /good
    // HTTP/1.1" gives "/good". With no space at all it is empty and falls through to the final
    // 404.
    const std::size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
    std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    // Exactly 1048576 bytes of 'x'. The exactly-limit path sends it as is, and the over-limit
    // paths send one byte more.
    const std::string mib(1024 * 1024, 'x');
    // Only requests whose head arrived whole are counted. A client that connects and sends
    // nothing, or only part of a head, does not move Requests().
    if (request.find("\r\n\r\n") != std::string::npos) ++requests_;

    std::function<std::string()> page;
    {
        // The page function is copied out under the lock and called after it is released, so a
        // slow body does not block SetPage, Alias or other handlers' lookups.
        std::lock_guard<std::mutex> lock(routesMutex_);
        if (auto a = aliases_.find(path); a != aliases_.end()) path = a->second;
        if (auto p = pages_.find(path); p != pages_.end()) page = p->second;
    }

    // Pages set by the test are checked before the fixed paths, so a test can override any of
    // them.
    if (page) {
        SendAll(client, Response("200 OK", page()));
    } else if (path == "/good") {
        SendAll(client, Response("200 OK", "hello"));
    } else if (path == "/gbk") {
        SendAll(client, Response("200 OK", GbkPage()));
    } else if (path == "/empty") {
        SendAll(client, Response("200 OK", ""));
    } else if (path == "/close-delimited") {
        SendAll(client, Response("200 OK", GbkPage(), false));
    } else if (path == "/chunked") {
        // Two chunks, "hell" (4 bytes, with a chunk extension) and "o, chunked" (hex A, 10 bytes),
        // then the last chunk and a trailer header.
        SendAll(client,
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                "4;ext=1\r\nhell\r\nA\r\no, chunked\r\n0\r\nX-Trailer: 1\r\n\r\n");
    } else if (path == "/continue") {
        // A bodyless interim 100 reply, then the real 200 reply on the same connection.
        SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n" + Response("200 OK", "after continue"));
    } else if (path == "/echo-host") {
        const std::size_t at = request.find("Host: ");
        // The body is the Host header's value: the text after "Host: " up to that line's CRLF.
        SendAll(client, Response("200 OK", request.substr(at + 6, request.find("\r\n", at) - at - 6)));
    } else if (path == "/stime.asp") {
        // A time page as the time host writes it, in GBK, sent in chunks.
        const std::string page = tavro::Utf8ToGbk(
            "<html><head><title>北京时间</title></head><body>服务器时间:"
            "document.write('<b>');document.write('2026年12月13日');document.write('</b>');"
            "document.write('&nbsp;');document.write('<span>');"
            "<script>var hrs = 9;\r\nvar min = 05;\r\nvar sec = 07;</script>服务器时间:</body></html>");
        // The page goes out in pieces of at most 37 bytes, each preceded by its length in hex. A
        // fixed cut of 37 can fall inside a two-byte GBK character, so the reader must join the
        // chunks before decoding.
        std::string r = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (std::size_t at = 0; at < page.size(); at += 37) {
            const std::string piece = page.substr(at, 37);
            char size[16];
            // %zx writes the length in lowercase hex, so 37 becomes "25", and the shorter last
            // piece gets its own length.
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            r += size + piece + "\r\n";
        }
        SendAll(client, r + "0\r\n\r\n");
    } else if (path == "/404") {
        SendAll(client, Response("404 Not Found", "no such page"));
    } else if (path == "/500") {
        SendAll(client, Response("500 Internal Server Error", "broken"));
    } else if (path == "/garbage") {
        // Fourteen bytes with no status line. The length is given explicitly because the literal
        // starts with a NUL.
        SendAll(client, std::string("\x00\xff\x13garbage\r\n\r\n", 14));
    } else if (path == "/exactly-limit") {
        SendAll(client, Response("200 OK", mib));
    } else if (path == "/over-limit") {
        SendAll(client, Response("200 OK", mib + "y"));
    } else if (path == "/over-limit-close") {
        SendAll(client, Response("200 OK", mib + "y", false));
    } else if (path == "/over-limit-chunked") {
        std::string r = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // 17 chunks of 0x10000 = 65536 bytes make 1114112 bytes. The first 16 add up to exactly
        // the 1048576 of mib, so only the last chunk passes that mark.
        for (int i = 0; i < 17; ++i) r += "10000\r\n" + std::string(65536, 'z') + "\r\n";
        SendAll(client, r + "0\r\n\r\n");
    } else if (path == "/short") {
        // Promises 100 bytes of body but sends only the 11 of "only a part", then closes.
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part");
    } else if (path == "/huge-header") {
        // A single header line of 204800 bytes before a four-byte body.
        SendAll(client, "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200 * 1024, 'h') + "\r\n\r\nbody");
    } else if (path == "/bad-chunk") {
        // The chunk size "zz" is not hex.
        SendAll(client, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n");
    } else if (path.rfind("/random/", 0) == 0) {
        // Bytes from a seed: sometimes after a valid status line, sometimes with headers that steer the reader
        // into its length or chunk paths, then the connection closes.
        unsigned state = static_cast<unsigned>(std::stoul(path.substr(8))) * 2654435761u + 1;
        // Each call advances the state by a multiply and add with unsigned wrap-around and yields
        // 15 bits, 0 to 32767. The same seed in the path always gives the same bytes, so a failing
        // seed can be replayed.
        auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
        std::string r;
        const char* prefixes[] = {"", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                  "HTTP/1.1 200 OK\r\nContent-Length: ", "HTTP/1.0 200\r\n\r\n"};
        // Picks one of five openings: nothing, a status line alone, a chunked head, a head cut off
        // where a Content-Length value would start, or an HTTP/1.0 head.
        r += prefixes[next() % 5];
        // Then 0 to 4095 more bytes.
        const unsigned length = next() % 4096;
        // sizeof alphabet - 1 drops only the literal's terminating NUL, so the \x00 written inside
        // it stays a possible choice.
        const char alphabet[] = "0123456789abcdefABCDEF\r\n:; -\x00\xff";
        // A coin flip picks each byte: either from the alphabet of characters that matter to a
        // header or chunk parser, or any byte value.
        for (unsigned i = 0; i < length; ++i)
            r += next() % 2 ? alphabet[next() % (sizeof alphabet - 1)] : static_cast<char>(next() & 0xff);
        SendAll(client, r);
    } else if (path == "/delay-1s") {
        // Answers after one second. If the server stops first, nothing is sent before the close.
        if (Sleep(1000)) SendAll(client, Response("200 OK", "late"));
    } else if (path == "/silent") {
        // Accepts and reads the request, then says nothing.
        while (Sleep(50)) {
        }
    } else if (path == "/silent-4s") {
        // Says nothing for 4 s, then hangs up: a wait long enough to watch, short of the fetch's deadline.
        Sleep(4000);
    } else if (path == "/drip") {
        // A valid head, then one byte of body every 400 ms, for ever.
        if (SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"))
            while (Sleep(400) && SendAll(client, "d")) {
            }
    } else if (path == "/drip-head") {
        // The head itself never ends.
        if (SendAll(client, "HTTP/1.1 200 OK\r\n"))
            while (Sleep(400) && SendAll(client, "X-Slow: 1\r\n")) {
            }
    } else if (path == "/endless") {
        // A body without length that never ends, as fast as the reader takes it.
        const std::string block(65536, 'e');
        // Sends 64 KiB blocks until a send fails, hits the 2 s send timeout, or stop is set. There
        // is no Content-Length, so only a close would end the body.
        if (SendAll(client, "HTTP/1.1 200 OK\r\n\r\n"))
            while (SendAll(client, block)) {
            }
    } else if (path == "/endless-slow") {
        // Never ends, and stays below the size limit for longer than the deadline.
        const std::string block(1000, 's');
        // 1000 bytes every 100 ms is about 10 KB a second, so reaching 1048576 bytes would take
        // over 100 s.
        if (SendAll(client, "HTTP/1.1 200 OK\r\n\r\n"))
            while (Sleep(100) && SendAll(client, block)) {
            }
    } else {
        // Any other path gets a 404 with an empty body.
        SendAll(client, Response("404 Not Found", ""));
    }
    // Shutting the send side before closing gives a reader of a close-delimited body its end of
    // stream.
    test_sockets::ShutdownSend(client);
    test_sockets::Close(client);
}

// Binds a socket to port 0 to learn a free port, then closes it without ever listening, so nothing
// listens there afterwards.
unsigned short ClosedPort() {
    test_sockets::Start();
    const test_sockets::Handle s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    test_sockets::Length len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    test_sockets::Close(s);
    test_sockets::Stop();
    return ntohs(a.sin_port);
}

// With AI_NUMERICHOST, getaddrinfo only parses the literal and never asks a resolver. On any
// failure below, the constructor returns with filler_ unset, so valid() is false.
DroppingListener::DroppingListener(const std::string& literal, unsigned short port) {
    test_sockets::Start();
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(literal.c_str(), nullptr, &hints, &found) != 0) return;
    sockaddr_storage a{};
    const test_sockets::Length length = static_cast<test_sockets::Length>(found->ai_addrlen);
    std::memcpy(&a, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    // The port sits at the same place in both families' addresses.
    reinterpret_cast<sockaddr_in*>(&a)->sin_port = htons(port);

    // The socket is made in the literal's family, IPv4 or IPv6.
    listener_ = socket(a.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == test_sockets::kNone) return;
    test_sockets::Length len = length;
    // A backlog of 0 asks for the smallest accept queue. When port is 0, getsockname then reads
    // back the port the kernel chose.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    // A blocking connect returns once the handshake is done; on loopback the kernel has queued the connection by then.
    const test_sockets::Handle filler = socket(a.ss_family, SOCK_STREAM, IPPROTO_TCP);
    // The filler is never accepted, so it stays in the queue and fills it. It is kept only if its
    // connect succeeded; otherwise it is closed and valid() stays false.
    if (filler != test_sockets::kNone && connect(filler, reinterpret_cast<sockaddr*>(&a), length) == 0)
        filler_ = filler;
    else if (filler != test_sockets::kNone)
        test_sockets::Close(filler);
}

// Closing the filler and the listener frees the queue. Stop pairs with the Start at the very top
// of the constructor, which ran even when construction returned early.
DroppingListener::~DroppingListener() {
    if (filler_ != test_sockets::kNone) test_sockets::Close(filler_);
    if (listener_ != test_sockets::kNone) test_sockets::Close(listener_);
    test_sockets::Stop();
}
