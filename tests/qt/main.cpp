// The Linux program's tests: Qt's event loop on the main thread, GoogleTest on a thread of its own. Refuses to run
// anywhere but on the private buses of run-with-mocks.py: the program under test shuts computers down and sets
// clocks, and the machine's own logind and timedated must never hear of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "harness.h"

namespace {

// A system bus of its own, named before anything starts; the reason when not.
std::string NotOnAPrivateBus() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address || !*address) return "DBUS_SYSTEM_BUS_ADDRESS is not set: this would be the machine's system bus";
    if (std::strstr(address, "/run/dbus/system_bus_socket")) return "DBUS_SYSTEM_BUS_ADDRESS names the real system bus";
    return {};
}

// Whose logind and timedated are mocks; the reason when not.
std::string NotOnMockedBuses() {
    for (const auto* mock : {&tavro::qttest::kLogind, &tavro::qttest::kTimedated}) {
        const QDBusMessage reply = tavro::qttest::CallOn(*mock, "org.freedesktop.DBus.Mock", "GetCalls");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return mock->service.toStdString() + " on the system bus is no mock: " + reply.errorMessage().toStdString();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "refusing to run: %s (run under tests/qt/run-with-mocks.py)\n", why.c_str());
        return 1;
    };
    // Listing runs nothing and needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (const std::string why = NotOnAPrivateBus(); !why.empty()) return refuse(why);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (const std::string why = NotOnMockedBuses(); !why.empty()) return refuse(why);
    int result = 1;
    std::thread tests([&] {
        result = RUN_ALL_TESTS();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    tests.join();
    return result;
}
