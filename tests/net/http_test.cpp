// HTTP GET against a local server that misbehaves in every way the time page's host might, through the platform's
// own sockets: built natively against the POSIX ones and for Windows against Winsock.
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/resolve.h"
#include "test_server.h"

using tavro::net::HttpFetch;
using tavro::net::ParseHttpUrl;
using Clock = std::chrono::steady_clock;
namespace net = tavro::net;

namespace {

// Through the program's own resolver and sockets, as its page fetch goes.
std::optional<std::string> Fetch(const std::string& url, int deadlineMs = net::kHttpDeadlineMs) {
    static const std::unique_ptr<net::Connector> connector = net::MakeConnector(net::SystemResolver());
    return HttpFetch(*connector, url, deadlineMs);
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct PageCase {
    const char* path;
    std::optional<std::string> body;
};

}  // namespace

TEST(HttpGet, ResponsesOfEveryShape) {
    TestServer server;
    const std::string mib(1024 * 1024, 'x');
    const PageCase cases[] = {
        {"/good", std::string("hello")},
        {"/gbk", TestServer::GbkPage()},  // bytes as they came: GBK, NUL, 0xFF
        {"/empty", std::string()},
        {"/close-delimited", TestServer::GbkPage()},
        {"/chunked", std::string("hello, chunked")},
        {"/continue", std::string("after continue")},
        {"/exactly-limit", mib},
        {"/404", std::nullopt},
        {"/500", std::nullopt},
        {"/garbage", std::nullopt},
        {"/over-limit", std::nullopt},  // over the limit fails rather than cutting the page
        {"/over-limit-close", std::nullopt},
        {"/over-limit-chunked", std::nullopt},
        {"/short", std::nullopt},  // the connection closed before Content-Length bytes came
        {"/huge-header", std::nullopt},
        {"/bad-chunk", std::nullopt},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = Clock::now();
        const std::optional<std::string> body = Fetch(server.Url(c.path));
        EXPECT_LT(SecondsSince(start), 5.0);
        ASSERT_EQ(body.has_value(), c.body.has_value());
        if (body) {
            EXPECT_TRUE(*body == *c.body) << "got " << body->size() << " bytes";
        }
    }
}

TEST(HttpGet, ResponsesOfAnyBytesEndQuietly) {
    TestServer server;
    const auto start = Clock::now();
    for (int seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        const std::optional<std::string> body = Fetch(server.Url("/random/" + std::to_string(seed)));
        if (body) {
            EXPECT_LE(body->size(), 4096u);
        }
    }
    EXPECT_LT(SecondsSince(start), 60.0);  // the server closes each time: nothing waits for the deadline
}

TEST(HttpGet, SendsTheHostWithItsPort) {
    TestServer server;
    EXPECT_EQ(Fetch(server.Url("/echo-host")), "127.0.0.1:" + std::to_string(server.port()));
}

TEST(HttpGet, UrlForms) {
    const auto full = ParseHttpUrl("HTTP://Time.Example:8080/stime.asp");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "Time.Example");
    EXPECT_EQ(full->port, 8080);
    EXPECT_EQ(full->path, "/stime.asp");
    EXPECT_EQ(full->hostHeader, "Time.Example:8080");

    const auto bare = ParseHttpUrl("http://example.test");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->port, 80);
    EXPECT_EQ(bare->path, "/");

    const auto v6 = ParseHttpUrl("http://[::1]:81/a?b");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->path, "/a?b");
}

TEST(HttpGet, BadUrlsFailAtOnce) {
    const std::string longHost = "http://" + std::string(100000, 'a') + "/stime.asp";
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/stime.asp";
    const std::string urls[] = {
        "",
        "stime.asp",
        "127.0.0.1/stime.asp",
        "http://",
        "http:///stime.asp",
        "http://:80/stime.asp",
        "https://127.0.0.1/stime.asp",
        "ftp://127.0.0.1/",
        "http://127.0.0.1:0/stime.asp",
        "http://127.0.0.1:99999/stime.asp",
        "http://127.0.0.1:-1/stime.asp",
        "http://127.0.0.1:8o/stime.asp",
        "http://127.0.0.1:/stime.asp",
        "http://a b/stime.asp",
        "http://user@127.0.0.1/",
        "http://[::1/stime.asp",
        std::string("http://127.0.0.1\0/x", 19),
        "http://127.0.0.1\r\nX: y/",
        longHost,
        closed,  // nothing listens there
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url.substr(0, 60));
        const auto start = Clock::now();
        EXPECT_FALSE(Fetch(url));
        EXPECT_LT(SecondsSince(start), 3.0);
    }
}

// Servers that would hold a fetch for ever: each fetch ends by its deadline (or its body limit), with nothing. A short
// deadline keeps the run quick; the program's own 10 s is measured through the network port.
constexpr int kShortDeadlineMs = 3000;

class HttpGetDeadline : public ::testing::TestWithParam<const char*> {};

TEST_P(HttpGetDeadline, EndsWithinTheBound) {
    TestServer server;
    const auto start = Clock::now();
    EXPECT_FALSE(Fetch(server.Url(GetParam()), kShortDeadlineMs));
    const double took = SecondsSince(start);
    EXPECT_LT(took, kShortDeadlineMs / 1000.0 + 1.5);
    std::printf("[figure] fetch from %s ended after %.2f s\n", GetParam(), took);
}

INSTANTIATE_TEST_SUITE_P(Servers, HttpGetDeadline,
                         ::testing::Values("/drip", "/drip-head", "/endless", "/endless-slow"), [](const auto& info) {
                             std::string name = info.param + 1;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A host with several addresses, the first of which may not answer.
class HttpGetSeveralAddresses : public ::testing::Test {
protected:
    // The address that misbehaves, beside the server's 127.0.0.1: the IPv6 loopback where there is one (a broken IPv6
    // route is the usual case), else another IPv4 loopback address.
    static std::string OtherLoopback() {
        static const std::string other = DroppingListener("::1", 0).valid() ? "::1" : "127.0.0.2";
        return other;
    }

    // A connector to which "page.test" is `literals`, in that order.
    net::Connector& ConnectorFor(std::vector<std::string> literals,
                                 std::chrono::milliseconds attemptDelay = net::kConnectAttemptDelay) {
        resolver_ = std::make_unique<net::Resolver>([literals](const std::string&, int) {
            std::vector<net::Address> found;
            for (const std::string& literal : literals)
                for (const net::Address& a : net::SystemNameLookup(literal, AF_UNSPEC)) found.push_back(a);
            return found;
        });
        connector_ = net::MakeConnector(*resolver_, attemptDelay);
        return *connector_;
    }

    std::string PageUrl(unsigned short port) const { return "http://page.test:" + std::to_string(port) + "/good"; }

    std::unique_ptr<net::Resolver> resolver_;
    std::unique_ptr<net::Connector> connector_;
};

TEST_F(HttpGetSeveralAddresses, AFirstAddressThatDropsAttemptsHandsOnToTheNext) {
    // The server's port may be taken on the other address (by anything else running): then another port is tried.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DroppingListener> dropping;
    for (int i = 0; i < 10 && !(dropping && dropping->valid()); ++i) {
        server = std::make_unique<TestServer>();
        dropping = std::make_unique<DroppingListener>(OtherLoopback(), server->port());
    }
    ASSERT_TRUE(dropping->valid()) << OtherLoopback();
    net::Connector& connector = ConnectorFor({OtherLoopback(), "127.0.0.1"});
    const auto start = Clock::now();
    // The program's own deadline: the first address alone would use all of it.
    EXPECT_EQ(HttpFetch(connector, PageUrl(server->port())), "hello");
    std::printf("[figure] fetch ended after %.3f s, the first address (%s) dropping\n", SecondsSince(start),
                OtherLoopback().c_str());
}

TEST_F(HttpGetSeveralAddresses, AddressesThatAllDropEndAtTheDeadlineWithNothing) {
    std::unique_ptr<DroppingListener> first, second;
    for (int i = 0; i < 10 && !(second && second->valid()); ++i) {
        first = std::make_unique<DroppingListener>(OtherLoopback(), 0);
        ASSERT_TRUE(first->valid()) << OtherLoopback();
        second = std::make_unique<DroppingListener>("127.0.0.1", first->port());
    }
    ASSERT_TRUE(second->valid());
    net::Connector& connector = ConnectorFor({OtherLoopback(), "127.0.0.1"});
    const auto start = Clock::now();
    EXPECT_FALSE(HttpFetch(connector, PageUrl(first->port()), kShortDeadlineMs));
    std::printf("[figure] fetch from two dropping addresses ended after %.3f s (deadline %.1f s)\n",
                SecondsSince(start), kShortDeadlineMs / 1000.0);
}

// An address that says no needs no waiting: the next starts at once, not when the attempt delay is over (here long
// after the deadline). A refusal comes back from the peer; the broadcast address fails at the connect itself, before
// anything is sent.
TEST_F(HttpGetSeveralAddresses, AnAddressThatFailsHandsOnAtOnce) {
    TestServer server;
    for (const std::string& failing : {OtherLoopback(), std::string("255.255.255.255")}) {
        SCOPED_TRACE(failing);
        net::Connector& connector = ConnectorFor({failing, "127.0.0.1"}, std::chrono::hours(1));
        EXPECT_EQ(HttpFetch(connector, PageUrl(server.port())), "hello");
    }
}
