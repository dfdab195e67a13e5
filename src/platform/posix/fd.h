// The owner of a POSIX descriptor (a file, a socket, one end of a pipe): closed once, when the owner goes. The
// counterpart of win32/base/handle.h.
#pragma once

#include <unistd.h>

#include <utility>

namespace tavro::posix {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }

    int Release() { return std::exchange(fd_, -1); }
    // Closes the one held now and takes `fd`. False when closing failed (a file whose last bytes could not be
    // written, say).
    bool Reset(int fd = -1) {
        const int old = std::exchange(fd_, fd);
        return old >= 0 ? ::close(old) == 0 : true;
    }

private:
    int fd_ = -1;
};

}  // namespace tavro::posix
