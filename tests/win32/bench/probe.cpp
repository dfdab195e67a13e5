// bench_probe: what scripts/bench needs to see of a program from outside, the same way for a Windows program under
// Wine and for a native one. Built for the host, not for Windows.
//
//   bench_probe launch TITLE TIMEOUT_MS LOG CMD [ARGS...]
//       starts CMD (stdin from /dev/null, stdout and stderr to LOG) and prints "pid N" at once, then "window_ms T"
//       once a window titled TITLE is viewable on the X display, T counted from just before the start (or
//       "window_ms none" after TIMEOUT_MS), and with it "window_cpu_ms P S": the CPU time the program took until
//       then, and the CPU time the processes named in $TAVRO_PROBE_SERVERS (pids: Wine's server, the X server) took
//       meanwhile, which load changes much less than the time on the clock; then waits for CMD to end and exits with
//       its status. CMD keeps the pid printed (the exec chain of env, setpriv and Wine's loader keeps it), so that is
//       the process to watch and end.
//   bench_probe close TITLE TIMEOUT_MS
//       asks the viewable window titled TITLE to close, as a window manager does (WM_DELETE_WINDOW), and prints
//       "hidden_ms T" once no window of that title is viewable any more (or "hidden_ms none").
//   bench_probe gone TITLE TIMEOUT_MS
//       waits until no window titled TITLE exists at all; exits 1 if one is still there after TIMEOUT_MS.
//   bench_probe cpu PID...
//       prints "PID NS" for each process: the CPU time of the whole process in nanoseconds, threads that have
//       ended included, as the scheduler counts it (the kernel's task statistics: not the 4 ms tick samples of
//       /proc/PID/stat); "PID none" for a process that is gone.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/taskstats.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// ---------------------------------------------------------------------------------------------------------------
// X windows

// Windows come and go while they are looked at; a request on one that has just gone is no error here.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetErrorHandler(IgnoreXErrors);
        netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    }
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    struct Found {
        Window window = 0;
        bool viewable = false;
    };

    // The windows titled `title` anywhere in the tree (a Wine program's windows sit inside Wine's desktop window),
    // the viewable one first. Every window seen is watched from then on, so that the next change wakes Wait().
    std::vector<Found> Find(const std::string& title) {
        std::vector<Found> found;
        Walk(DefaultRootWindow(display_), title, found);
        for (std::size_t i = 1; i < found.size(); ++i) {
            if (found[i].viewable && !found[0].viewable) std::swap(found[0], found[i]);
        }
        return found;
    }

    // Sleeps until something changes on the watched windows, or `ms` at most.
    void Wait(int ms) {
        if (XPending(display_) == 0) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, ms);
        }
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
        }
    }

private:
    std::string Name(Window w) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(display_, w, netWmName_, 0, 1024, False, utf8_, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == utf8_ && format == 8) {
            name.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        if (!name.empty()) return name;
        XTextProperty text;
        if (XGetWMName(display_, w, &text) && text.value) {
            char** list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(display_, &text, &list, &n) >= Success && list && n > 0) name = list[0];
            if (list) XFreeStringList(list);
            XFree(text.value);
        }
        return name;
    }

    void Walk(Window w, const std::string& title, std::vector<Found>& found) {
        if (watched_.insert(w).second) XSelectInput(display_, w, SubstructureNotifyMask | PropertyChangeMask);
        XWindowAttributes attributes;
        bool viewable = XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable;
        if (Name(w) == title) found.push_back({w, viewable});
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) Walk(children[i], title, found);
        if (children) XFree(children);
    }

    Display* display_;
    Atom netWmName_ = 0, utf8_ = 0;
    std::set<Window> watched_;
};

// Waits until `done` holds for what Find returns; false after `timeoutMs`.
template <typename Done>
bool WaitFor(Screen& screen, const std::string& title, double timeoutMs, Done done) {
    const double until = NowMs() + timeoutMs;
    for (;;) {
        if (done(screen.Find(title))) return true;
        const double left = until - NowMs();
        if (left <= 0) return false;
        // Woken by any change of the windows; the short bound only covers a change the walk did not watch yet.
        screen.Wait(left < 20 ? static_cast<int>(left) + 1 : 20);
    }
}

bool AnyViewable(const std::vector<Screen::Found>& found) {
    return !found.empty() && found[0].viewable;
}

// The CPU time of processes in ns, as the scheduler counts it (defined below).
long long CpuNsOf(pid_t pid);

// The pids in $TAVRO_PROBE_SERVERS.
std::vector<pid_t> Servers() {
    std::vector<pid_t> pids;
    const char* list = std::getenv("TAVRO_PROBE_SERVERS");
    for (char* at = const_cast<char*>(list ? list : ""); *at;) {
        char* end = nullptr;
        const long pid = std::strtol(at, &end, 10);
        if (end == at) break;
        if (pid > 0) pids.push_back(static_cast<pid_t>(pid));
        at = end;
    }
    return pids;
}

long long ServersNs(const std::vector<pid_t>& pids) {
    long long sum = 0;
    for (pid_t p : pids) sum += std::max(0LL, CpuNsOf(p));
    return sum;
}

int Launch(const std::string& title, double timeoutMs, const char* log, char** command) {
    Screen screen;
    if (!screen.Ok()) {
        std::fprintf(stderr, "bench_probe: no X display\n");
        return 2;
    }
    // Watch the tree from before the start, so the window's appearance wakes the wait.
    screen.Find(title);
    std::fflush(stdout);
    const std::vector<pid_t> servers = Servers();
    const long long servers0 = ServersNs(servers);
    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close(ConnectionNumber(screen.display()));
        execvp(command[0], command);
        _exit(127);
    }
    std::printf("pid %d\n", static_cast<int>(child));
    std::fflush(stdout);
    int status = 0;
    bool ended = false;
    const bool shown = WaitFor(screen, title, timeoutMs, [&](const std::vector<Screen::Found>& found) {
        // A program that ended before showing anything has no window to wait for.
        if (waitpid(child, &status, WNOHANG) == child) ended = true;
        return ended || AnyViewable(found);
    });
    if (shown && !ended) {
        const double ms = NowMs() - start;
        const long long own = CpuNsOf(child), others = ServersNs(servers) - servers0;
        std::printf("window_ms %.1f\n", ms);
        if (own >= 0) std::printf("window_cpu_ms %.1f %.1f\n", own / 1e6, others / 1e6);
    } else {
        std::printf("window_ms none\n");
    }
    std::fflush(stdout);
    while (!ended) {
        if (waitpid(child, &status, 0) == child) ended = true;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Close(const std::string& title, double timeoutMs) {
    Screen screen;
    if (!screen.Ok()) return 2;
    std::vector<Screen::Found> found = screen.Find(title);
    if (!AnyViewable(found)) {
        std::printf("hidden_ms none\n");
        return 1;
    }
    Display* d = screen.display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = found[0].window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const double start = NowMs();
    XSendEvent(d, found[0].window, False, NoEventMask, &e);
    XFlush(d);
    if (WaitFor(screen, title, timeoutMs, [](const std::vector<Screen::Found>& f) { return !AnyViewable(f); })) {
        std::printf("hidden_ms %.1f\n", NowMs() - start);
        return 0;
    }
    std::printf("hidden_ms none\n");
    return 1;
}

int Gone(const std::string& title, double timeoutMs) {
    Screen screen;
    if (!screen.Ok()) return 2;
    return WaitFor(screen, title, timeoutMs, [](const std::vector<Screen::Found>& f) { return f.empty(); }) ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------------------
// CPU time through the kernel's task statistics (generic netlink family TASKSTATS)

class TaskStats {
public:
    TaskStats() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC)) {
        if (fd_ < 0) return;
        sockaddr_nl me{};
        me.nl_family = AF_NETLINK;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) return;
        const char name[] = TASKSTATS_GENL_NAME;
        if (!Send(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, CTRL_ATTR_FAMILY_NAME, name, sizeof name)) return;
        std::vector<char> reply;
        if (!Receive(reply)) return;
        ForEachAttribute(reply.data() + NLMSG_LENGTH(GENL_HDRLEN), reply.size() - NLMSG_LENGTH(GENL_HDRLEN),
                         [&](const nlattr* a) {
                             if (a->nla_type == CTRL_ATTR_FAMILY_ID) std::memcpy(&family_, Payload(a), sizeof family_);
                         });
    }
    ~TaskStats() {
        if (fd_ >= 0) close(fd_);
    }
    TaskStats(const TaskStats&) = delete;
    TaskStats& operator=(const TaskStats&) = delete;

    bool Ok() const { return family_ != 0; }

    // The scheduler's run time of every thread of the process, living or ended; -1 when it cannot be had.
    long long CpuNs(pid_t pid) {
        const __u32 tgid = static_cast<__u32>(pid);
        if (!Send(family_, TASKSTATS_CMD_GET, TASKSTATS_CMD_ATTR_TGID, &tgid, sizeof tgid)) return -1;
        std::vector<char> reply;
        if (!Receive(reply)) return -1;
        long long ns = -1;
        ForEachAttribute(reply.data() + NLMSG_LENGTH(GENL_HDRLEN), reply.size() - NLMSG_LENGTH(GENL_HDRLEN),
                         [&](const nlattr* a) {
                             if (a->nla_type != TASKSTATS_TYPE_AGGR_TGID) return;
                             ForEachAttribute(Payload(a), a->nla_len - NLA_HDRLEN, [&](const nlattr* b) {
                                 if (b->nla_type != TASKSTATS_TYPE_STATS) return;
                                 taskstats s{};
                                 std::memcpy(&s, Payload(b), std::min<std::size_t>(b->nla_len - NLA_HDRLEN, sizeof s));
                                 // The virtual total is the scheduler's exact sum; the "real" one is tick samples.
                                 ns = static_cast<long long>(s.cpu_run_virtual_total);
                             });
                         });
        return ns;
    }

private:
    static const char* Payload(const nlattr* a) { return reinterpret_cast<const char*>(a) + NLA_HDRLEN; }

    template <typename F>
    static void ForEachAttribute(const char* p, std::size_t left, F f) {
        while (left >= NLA_HDRLEN) {
            const auto* a = reinterpret_cast<const nlattr*>(p);
            if (a->nla_len < NLA_HDRLEN || a->nla_len > left) return;
            f(a);
            const std::size_t step = NLA_ALIGN(a->nla_len);
            if (step >= left) return;
            p += step;
            left -= step;
        }
    }

    bool Send(__u16 type, __u8 command, __u16 attribute, const void* data, std::size_t size) {
        std::vector<char> m(NLMSG_LENGTH(GENL_HDRLEN) + NLA_ALIGN(NLA_HDRLEN + size), 0);
        auto* n = reinterpret_cast<nlmsghdr*>(m.data());
        n->nlmsg_len = static_cast<__u32>(m.size());
        n->nlmsg_type = type;
        n->nlmsg_flags = NLM_F_REQUEST;
        auto* g = reinterpret_cast<genlmsghdr*>(m.data() + NLMSG_HDRLEN);
        g->cmd = command;
        g->version = 1;
        auto* a = reinterpret_cast<nlattr*>(m.data() + NLMSG_LENGTH(GENL_HDRLEN));
        a->nla_type = attribute;
        a->nla_len = static_cast<__u16>(NLA_HDRLEN + size);
        std::memcpy(m.data() + NLMSG_LENGTH(GENL_HDRLEN) + NLA_HDRLEN, data, size);
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        return sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
               static_cast<ssize_t>(m.size());
    }

    bool Receive(std::vector<char>& reply) {
        reply.assign(8192, 0);
        const ssize_t n = recv(fd_, reply.data(), reply.size(), 0);
        if (n < static_cast<ssize_t>(NLMSG_LENGTH(GENL_HDRLEN))) return false;
        const auto* h = reinterpret_cast<const nlmsghdr*>(reply.data());
        if (h->nlmsg_type == NLMSG_ERROR) return false;
        reply.resize(std::min<std::size_t>(static_cast<std::size_t>(n), h->nlmsg_len));
        return true;
    }

    int fd_;
    __u16 family_ = 0;
};

long long CpuNsOf(pid_t pid) {
    static TaskStats stats;
    return stats.Ok() ? stats.CpuNs(pid) : -1;
}

int Cpu(int count, char** pids) {
    TaskStats stats;
    if (!stats.Ok()) {
        std::fprintf(stderr, "bench_probe: the kernel's task statistics cannot be read here\n");
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        const long long ns = stats.CpuNs(static_cast<pid_t>(std::atol(pids[i])));
        if (ns < 0) {
            std::printf("%s none\n", pids[i]);
        } else {
            std::printf("%s %lld\n", pids[i], ns);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Window titles in other encodings than UTF-8 are converted through the locale.
    std::setlocale(LC_ALL, "");
    const std::string verb = argc >= 2 ? argv[1] : "";
    // An empty title would match every window that has no name.
    if (verb != "cpu" && argc >= 3 && argv[2][0] == '\0') {
        std::fprintf(stderr, "bench_probe: an empty title\n");
        return 2;
    }
    if (verb == "launch" && argc >= 6) return Launch(argv[2], std::atof(argv[3]), argv[4], argv + 5);
    if (verb == "close" && argc == 4) return Close(argv[2], std::atof(argv[3]));
    if (verb == "gone" && argc == 4) return Gone(argv[2], std::atof(argv[3]));
    if (verb == "cpu" && argc >= 3) return Cpu(argc - 2, argv + 2);
    std::fprintf(stderr,
                 "usage: bench_probe launch TITLE TIMEOUT_MS LOG CMD [ARGS...] | close TITLE TIMEOUT_MS |"
                 " gone TITLE TIMEOUT_MS | cpu PID...\n");
    return 2;
}
