// The owner of a POSIX descriptor (a file, a socket, one end of a pipe), the counterpart of win32/base/handle.h:
// closed once, when the owner goes.
#pragma once

#include <unistd.h>

#include "platform/owned.h"

namespace tavro::posix {

namespace kinds {
struct Descriptor {
    using Type = int;
    static Type Empty() { return -1; }
    static bool Valid(Type fd) { return fd >= 0; }
    static bool Close(Type fd) { return ::close(fd) == 0; }
};
}  // namespace kinds

using Fd = platform::Owned<kinds::Descriptor>;

}  // namespace tavro::posix
