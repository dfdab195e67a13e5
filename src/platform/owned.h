// The owner of one thing the operating system hands out (a Windows handle, a POSIX descriptor): closed once, when the
// owner goes, by the function its kind names. The kinds are in win32/base/handle.h and posix/fd.h.
#pragma once

#include <utility>

namespace tavro::platform {

template <typename Kind>
class Owned {
public:
    using Type = typename Kind::Type;

    Owned() = default;
    explicit Owned(Type value) : value_(value) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : value_(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Type get() const { return value_; }
    bool valid() const { return Kind::Valid(value_); }
    explicit operator bool() const { return valid(); }

    Type Release() { return std::exchange(value_, Kind::Empty()); }
    // Closes the one held now and takes `value`. False when closing failed (a file whose last bytes could not be
    // written, say).
    bool Reset(Type value = Kind::Empty()) {
        const Type old = std::exchange(value_, value);
        return Kind::Valid(old) ? Kind::Close(old) : true;
    }

private:
    Type value_ = Kind::Empty();
};

}  // namespace tavro::platform
