// Music: mpg123, looped until the program ends.
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include "platform/qt/system/nested.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {
namespace {

// How long the music player may take to start, and to end once asked before it is killed.
constexpr int kPlayerStartMs = 3000;
constexpr int kPlayerEndMs = 1000;

}  // namespace

QStringList MusicPlayerCommand(int count, const std::string& file) {
    if (file.empty() || count == 0 || count < -1) return {};
    // mpg123 loops by itself; "--" keeps a file name that starts with '-' a file name.
    return {"mpg123", "-q", "--loop", QString::number(count), "--", QString::fromStdString(file)};
}

bool QtRuntime::PlayMusic(int count, const std::string& file) {
    const QStringList command = MusicPlayerCommand(count, file);
    if (command.isEmpty()) return false;
    StopMusic();
    music_ = std::make_unique<QProcess>();
    music_->setProgram(command.front());
    music_->setArguments(command.mid(1));
    music_->setStandardInputFile(QProcess::nullDevice());
    music_->setStandardOutputFile(QProcess::nullDevice());
    music_->setStandardErrorFile(QProcess::nullDevice());
    // Its start is waited for in a nested loop, the window painting meanwhile; through a guard, as the program's end
    // may stop the music in the middle of it.
    const QPointer<QProcess> player = music_.get();
    NestedWait starting(kPlayerStartMs);
    QObject::connect(player, &QProcess::stateChanged, starting.Context(), [&starting] { starting.Wake(); });
    player->start();
    starting.Until([&player] { return !player || player->state() != QProcess::Starting; });
    return player && player == music_.get() && player->state() == QProcess::Running;
}

void QtRuntime::StopMusic() {
    if (!music_) return;
    QProcess* player = music_.release();
    if (player->state() == QProcess::NotRunning) {
        delete player;
        return;
    }
    // Asked to end, and given a moment before it is killed; nobody waits for it. A player still there when the
    // program ends goes with `endingMusic_` (killed and reaped).
    player->setParent(&endingMusic_);
    QObject::connect(player, &QProcess::finished, player, &QObject::deleteLater);
    QTimer::singleShot(kPlayerEndMs, player, [player] { player->kill(); });
    player->terminate();
}

}  // namespace tavro::qt
