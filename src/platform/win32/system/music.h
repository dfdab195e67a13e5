// Music for the to-do task: one MCI device, played over and over from its notification until stopped.
#pragma once

#include <windows.h>

#include <string>

namespace tavro::win32 {

// The MCI device's name, by which its state can be asked.
inline constexpr wchar_t kMusicAlias[] = L"tavro_music";

class MciMusic {
public:
    MciMusic() = default;
    ~MciMusic();
    MciMusic(const MciMusic&) = delete;
    MciMusic& operator=(const MciMusic&) = delete;

    // Stops what plays and plays `file` over and over. Called on the window's thread, like every MCI call here:
    // the device's notifications come to a window of that thread.
    bool Play(const std::string& file);
    void Stop();

private:
    static LRESULT CALLBACK NotifyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND NotifyWindow();

    HWND notifyWindow_ = nullptr;
    bool open_ = false;
};

}  // namespace tavro::win32
