// Threads elsewhere: std::thread, detached.
#include <thread>

#include "platform/net/errand.h"

namespace tavro::net {

bool StartThread(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            // Nothing may leave a thread's entry: an exception here would end the whole program.
            try {
                body();
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (...) {
        return false;  // no thread to be had
    }
}

}  // namespace tavro::net
