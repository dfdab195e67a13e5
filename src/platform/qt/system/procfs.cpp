#include "platform/qt/system/procfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/text.h"
#include "platform/posix/cpuinfo.h"

namespace tavro::qt::procfs {
namespace {

// A /proc file is small; a fixture or a broken file cannot make this read without end.
std::string ReadSmallFile(const std::string& path, std::size_t limit = 1 << 20) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel keeps at most this many bytes of a command name (comm): a longer name is cut, so that a comm of this
// length may be the beginning of any number of longer names.
constexpr std::size_t kCommLength = 15;

// Whether the process whose folder is `dir` is the program `name`, judged on whole names only: the file the kernel
// started (exe), the file name of its first argument, or its command name where that is shorter than the cut.
bool IsNamed(const std::string& dir, const std::string& name) {
    char target[4096];
    const ssize_t n = readlink((dir + "/exe").c_str(), target, sizeof target);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
        std::string exe(target, static_cast<std::size_t>(n));
        // A program file replaced while it runs (an update) still names the program.
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        if (BaseName(exe) == name) return true;
    }
    const std::string cmdline = ReadSmallFile(dir + "/cmdline", 4096);
    if (BaseName(cmdline.substr(0, cmdline.find('\0'))) == name) return true;
    // A script's own name is in comm alone (exe and the first argument name its interpreter).
    const std::string comm(Trim(ReadSmallFile(dir + "/comm", 64)));
    return comm.size() < kCommLength && comm == name;
}

}  // namespace

std::string HostName(const std::string& root) {
    return std::string(Trim(ReadSmallFile(root + "/sys/kernel/hostname", 4096)));
}

std::string ProcessorName(const std::string& root) {
    return ProcessorNameFromCpuinfo(ReadSmallFile(root + "/cpuinfo"));
}

std::int64_t MemorySizeMB(const std::string& root) {
    std::istringstream lines(ReadSmallFile(root + "/meminfo"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        const long long kb = std::strtoll(line.c_str() + 9, nullptr, 10);
        return kb > 0 ? kb / 1024 : 0;
    }
    return 0;
}

std::int64_t CpuMeter::Sample() {
    if (!stat_) stat_.Reset(open((root_ + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    // The "cpu" line comes first; the rest of the file is of no use here.
    char line[512];
    const ssize_t n = stat_ ? pread(stat_.get(), line, sizeof line - 1, 0) : -1;
    if (n <= 0) return 0;
    line[n] = '\0';
    if (std::strncmp(line, "cpu ", 4) != 0) return 0;
    // user nice system idle iowait irq softirq steal: idle and iowait are the idle time.
    std::uint64_t fields[8] = {};
    int count = 0;
    for (char* at = line + 4; count < 8; ++count) {
        char* end = nullptr;
        fields[count] = std::strtoull(at, &end, 10);
        if (end == at || (*end != ' ' && *end != '\n' && *end != '\0')) break;
        at = end;
    }
    if (count < 4) return 0;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += fields[i];
    const std::uint64_t idle = fields[3] + (count > 4 ? fields[4] : 0);
    return meter_.Next(idle, total);
}

bool KillProcessesNamed(const std::string& name, int self) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    const std::string bare(WithoutExe(name));
    DIR* dir = opendir("/proc");
    if (!dir) return false;
    bool ended = false;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        if (IsNamed("/proc/" + std::string(entry->d_name), bare) && kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            ended = true;
    }
    closedir(dir);
    return ended;
}

}  // namespace tavro::qt::procfs
