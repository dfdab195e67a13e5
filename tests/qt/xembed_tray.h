// A system tray of the test's own on the test's X display (the XEmbed tray of freedesktop.org): it owns the tray
// selection of screen 0 and announces itself, as a desktop's panel does when it comes up after the programs.
#pragma once

namespace tavro::qttest {

class XEmbedTray {
public:
    XEmbedTray();  // Running() tells whether it got the selection
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;
    bool Running() const { return running_; }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    bool running_ = false;
};

}  // namespace tavro::qttest
