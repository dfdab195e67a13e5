// A small HTTP server on 127.0.0.1 inside the test process, with one misbehaviour per path.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sockets.h"

class TestServer {
public:
    TestServer();  // listens on an ephemeral port of 127.0.0.1
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string Url(const std::string& path) const;
    unsigned short port() const { return port_; }

    // The bytes the page paths serve, for comparing.
    static std::string GbkPage();

    // From now on `path` is answered with a 200 page whose body `body` makes when the request has come in (on the
    // server's thread, which it may hold a while).
    void SetPage(const std::string& path, std::function<std::string()> body);
    // From now on `path` is answered as `as` is ("/silent", "/drip", ...): a program whose URL path is fixed can
    // still meet every misbehaviour.
    void Alias(const std::string& path, const std::string& as);
    // How many requests have come in whole (their head read) so far.
    int Requests() const { return requests_; }

private:
    void Accept();
    void Serve(test_sockets::Handle client);
    bool SendAll(test_sockets::Handle s, const std::string& data);
    bool Sleep(int ms);  // false when the server is stopping

    test_sockets::Handle listener_ = test_sockets::kNone;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex routesMutex_;
    std::map<std::string, std::function<std::string()>> pages_;
    std::map<std::string, std::string> aliases_;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> handlers_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
unsigned short ClosedPort();

// A listener on the loopback address `literal` ("::1", "127.0.0.2") and `port` (0: any) that drops every connection
// attempt, as a host behind a broken route does: no answer, no refusal, the caller's SYNs retried until it gives up.
// Its accept queue is full (a backlog of 0 and one connection it never accepts), and Linux drops SYNs to a full queue,
// which needs no privilege. Not valid() where the address cannot be bound (no IPv6 loopback, say).
class DroppingListener {
public:
    DroppingListener(const std::string& literal, unsigned short port);
    ~DroppingListener();
    DroppingListener(const DroppingListener&) = delete;
    DroppingListener& operator=(const DroppingListener&) = delete;

    bool valid() const { return filler_ != test_sockets::kNone; }
    unsigned short port() const { return port_; }

private:
    test_sockets::Handle listener_ = test_sockets::kNone;
    test_sockets::Handle filler_ = test_sockets::kNone;  // the connection that fills the queue
    unsigned short port_ = 0;
};
