// Threads on Windows: Windows' own, started with CreateThread and never joined.
#include <windows.h>

#include <memory>

#include "platform/net/errand.h"

namespace tavro::net {
namespace {

DWORD WINAPI RunBody(LPVOID parameter) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    // Nothing may leave a thread's entry: an exception here would end the whole program.
    try {
        (*body)();
    } catch (...) {
    }
    return 0;
}

}  // namespace

bool StartThread(std::function<void()> body) {
    auto* parameter = new std::function<void()>(std::move(body));
    const HANDLE thread = CreateThread(nullptr, 0, &RunBody, parameter, 0, nullptr);
    if (!thread) {
        delete parameter;
        return false;
    }
    CloseHandle(thread);
    return true;
}

}  // namespace tavro::net
