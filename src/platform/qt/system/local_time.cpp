#include "platform/qt/system/local_time.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <time.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace tavro::qt {
namespace {

// What replaces or rewrites a file in a folder: a new link or file renamed over it (timedatectl set-timezone, a
// package's update of the zone files), written in place, or removed.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

LocalClock::LocalClock(std::string zoneFile, ReadZone readZone)
    : zoneFile_(std::move(zoneFile)), readZone_(std::move(readZone)) {}

LocalClock::~LocalClock() = default;

void LocalClock::Watch() {
    inotify_.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify_ || inotify_add_watch(inotify_.get(), FolderOf(zoneFile_).c_str(), kFolderEvents) < 0) {
        inotify_.Reset();
        return;
    }
    WatchTarget();
    notifier_ = std::make_unique<QSocketNotifier>(inotify_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Changed(); });
    watching_ = true;
}

void LocalClock::WatchTarget() {
    // Where the zone file is a link, the file it leads to may be replaced too (the zone files' package updated).
    const std::string target = RealPath(zoneFile_);
    if (target == targetPath_) return;
    if (targetWatch_ >= 0) inotify_rm_watch(inotify_.get(), targetWatch_);
    targetWatch_ = -1;
    targetPath_ = target;
    if (!target.empty() && FolderOf(target) != FolderOf(zoneFile_))
        targetWatch_ = inotify_add_watch(inotify_.get(), FolderOf(target).c_str(), kFolderEvents);
}

void LocalClock::Changed() {
    bool zone = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(inotify_.get(), events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len ? std::string(event->name) : std::string();
            // Events were lost: the zone may have changed among them.
            if (event->mask & IN_Q_OVERFLOW) zone = true;
            if (name == NameOf(zoneFile_) || (event->wd == targetWatch_ && name == NameOf(targetPath_))) zone = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!zone) return;
    // The C library reads the zone file again where it changed (TZ unset: /etc/localtime).
    readZone_();
    // The link may lead elsewhere now.
    WatchTarget();
}

DateTime LocalClock::Now() {
    if (!started_) {
        // Watched first, so that no change between the reading and the watch goes unseen.
        started_ = true;
        Watch();
        readZone_();
    } else if (!watching_) {
        // Unwatched, the zone is read as the C library's own local time would read it.
        readZone_();
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return DateTime{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace tavro::qt
