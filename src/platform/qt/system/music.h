// Music for the to-do task on Linux: mpg123, looped until stopped.
#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <string>

namespace tavro::qt {

// The player for `file`: mpg123 reading it over and over. Empty for an empty file name.
QStringList MusicPlayerCommand(const std::string& file);

class Mpg123Music {
public:
    Mpg123Music() = default;
    ~Mpg123Music();
    Mpg123Music(const Mpg123Music&) = delete;
    Mpg123Music& operator=(const Mpg123Music&) = delete;

    // Stops what plays and plays `file` over and over; its start is waited for in a nested loop. On the window's
    // thread.
    bool Play(const std::string& file);
    // Stops the music without waiting for the player to go.
    void Stop();

private:
    std::unique_ptr<QProcess> player_;
    // Players asked to end that have not yet: killed and reaped with this object, if not gone by then.
    QObject ending_;
};

}  // namespace tavro::qt
