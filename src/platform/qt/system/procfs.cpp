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

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string HostName(const std::string& root) {
    return Trim(ReadSmallFile(root + "/sys/kernel/hostname", 4096));
}

std::string ProcessorName(const std::string& root) {
    std::istringstream lines(ReadSmallFile(root + "/cpuinfo"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && Trim(line.substr(0, colon)) == "model name")
            return Trim(line.substr(colon + 1));
    }
    return {};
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

CpuMeter::~CpuMeter() {
    if (fd_ >= 0) close(fd_);
}

std::int64_t CpuMeter::Sample() {
    if (fd_ < 0) fd_ = open((root_ + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    // The "cpu" line comes first; the rest of the file is of no use here.
    char line[512];
    const ssize_t n = fd_ >= 0 ? pread(fd_, line, sizeof line - 1, 0) : -1;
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
    std::string bare = name;
    if (bare.size() > 4) {
        std::string tail = bare.substr(bare.size() - 4);
        for (char& c : tail) c = static_cast<char>(c | 0x20);
        if (tail == ".exe") bare.resize(bare.size() - 4);
    }
    DIR* dir = opendir("/proc");
    if (!dir) return false;
    bool ended = false;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string base = "/proc/" + std::string(entry->d_name);
        // The kernel cuts a command name to 15 bytes; the first argument carries the whole file name.
        const std::string comm = Trim(ReadSmallFile(base + "/comm", 64));
        const std::string cmdline = ReadSmallFile(base + "/cmdline", 4096);
        const std::string program = BaseName(cmdline.substr(0, cmdline.find('\0')));
        const bool match = program == bare || comm == bare;
        if (match && kill(static_cast<pid_t>(pid), SIGKILL) == 0) ended = true;
    }
    closedir(dir);
    return ended;
}

}  // namespace tavro::qt::procfs
