#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/files.h"
#include "core/replace_temp.h"
#include "platform/posix/fd.h"

namespace tavro {

namespace {

using posix::Fd;

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ReplacementTempPath(const std::string& path) {
    return path + ".~tmp" + std::to_string(::getpid());
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    // Non-blocking only so that a FIFO in the file's place cannot hold the caller; it is refused below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // The new content goes to a file of its own beside the target and replaces it by a rename, which is atomic:
    // whenever the process stops, the target holds the old bytes or the new ones, and at worst a stray
    // temporary file remains.
    const std::string temp = ReplacementTempPath(path);
    {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (fd.get() < 0) return false;
        if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.Reset()) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself durable; the content is already in place either way.
    Fd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

bool PathIsFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RemoveInterruptedReplacements(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<unsigned long> owner = ReplacementTempOwner(entry->d_name, base);
        if (!owner) continue;
        // No process has an id beyond the positive pid_t range (kill would read it as a process group).
        const bool ownerGone =
            *owner > 0x7FFFFFFFul || *owner == 0 ||
            (static_cast<pid_t>(*owner) != ::getpid() && ::kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH);
        if (ownerGone || static_cast<pid_t>(*owner) == ::getpid()) ::unlink((dir + "/" + entry->d_name).c_str());
    }
    ::closedir(listing);
}

}  // namespace tavro
