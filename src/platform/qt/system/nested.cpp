#include "platform/qt/system/nested.h"

#include <vector>

namespace tavro::qt {
namespace {

// The window's thread only.
std::vector<NestedLoop*> g_running;

}  // namespace

NestedLoop::NestedLoop() = default;

NestedLoop::~NestedLoop() = default;

bool NestedLoop::Run() {
    g_running.push_back(this);
    loop_.exec();
    g_running.pop_back();
    return !ended_;
}

void NestedLoop::EndAll() {
    for (NestedLoop* nested : g_running) {
        nested->ended_ = true;
        nested->loop_.quit();
    }
}

}  // namespace tavro::qt
