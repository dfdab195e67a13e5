// The wall clock in local time for a window that reads it every second. The C library's local time asks for the time
// zone file again on every reading (a look at /etc/localtime each time); this clock reads the zone once and again
// only when the file changes, which a watch on its folder (inotify) reports.
#pragma once

#include <time.h>

#include <functional>
#include <memory>
#include <string>

#include "core/datetime.h"
#include "platform/posix/fd.h"

class QSocketNotifier;

namespace tavro::qt {

class LocalClock {
public:
    using ReadZone = std::function<void()>;

    // `zoneFile`: the file the C library takes the zone from (/etc/localtime unless TZ names another); its folder
    // and, where it is a link, the folder of the file it leads to are watched. `readZone` reads the zone again (the
    // C library's tzset). Both happen at the first reading, on the thread that reads the clock, whose event loop the
    // watch needs (the window's; a clock made elsewhere and never read watches nothing). Without a watch (no
    // inotify), the zone is read at every reading, as the C library does.
    explicit LocalClock(std::string zoneFile = "/etc/localtime", ReadZone readZone = &tzset);
    ~LocalClock();
    LocalClock(const LocalClock&) = delete;
    LocalClock& operator=(const LocalClock&) = delete;

    DateTime Now();

private:
    void Watch();
    void WatchTarget();
    void Changed();

    std::string zoneFile_;
    ReadZone readZone_;
    posix::Fd inotify_;
    std::string targetPath_;  // the file the zone file leads to, where that is another folder's
    int targetWatch_ = -1;    // the watch on that folder
    std::unique_ptr<QSocketNotifier> notifier_;
    bool started_ = false;  // read and watched since the first reading
    bool watching_ = false;
};

}  // namespace tavro::qt
