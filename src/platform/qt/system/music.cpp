#include "platform/qt/system/music.h"

#include <QPointer>
#include <QTimer>

#include "platform/qt/system/nested.h"

namespace tavro::qt {
namespace {

// How long the music player may take to start, and to end once asked before it is killed.
constexpr int kPlayerStartMs = 3000;
constexpr int kPlayerEndMs = 1000;

}  // namespace

QStringList MusicPlayerCommand(const std::string& file) {
    if (file.empty()) return {};
    // mpg123 loops by itself (-1: for ever); "--" keeps a file name that starts with '-' a file name.
    return {"mpg123", "-q", "--loop", "-1", "--", QString::fromStdString(file)};
}

Mpg123Music::~Mpg123Music() {
    Stop();
}

bool Mpg123Music::Play(const std::string& file) {
    const QStringList command = MusicPlayerCommand(file);
    if (command.isEmpty()) return false;
    Stop();
    player_ = std::make_unique<QProcess>();
    player_->setProgram(command.front());
    player_->setArguments(command.mid(1));
    player_->setStandardInputFile(QProcess::nullDevice());
    player_->setStandardOutputFile(QProcess::nullDevice());
    player_->setStandardErrorFile(QProcess::nullDevice());
    // Its start is waited for in a nested loop, the window painting meanwhile; through a guard, as the program's end
    // may stop the music in the middle of it.
    const QPointer<QProcess> player = player_.get();
    NestedWait starting(kPlayerStartMs);
    QObject::connect(player, &QProcess::stateChanged, starting.Context(), [&starting] { starting.Wake(); });
    player->start();
    starting.Until([&player] { return !player || player->state() != QProcess::Starting; });
    return player && player == player_.get() && player->state() == QProcess::Running;
}

void Mpg123Music::Stop() {
    if (!player_) return;
    QProcess* player = player_.release();
    if (player->state() == QProcess::NotRunning) {
        delete player;
        return;
    }
    // Asked to end, and given a moment before it is killed; nobody waits for it. A player still there when the
    // program ends goes with `ending_` (killed and reaped).
    player->setParent(&ending_);
    QObject::connect(player, &QProcess::finished, player, &QObject::deleteLater);
    QTimer::singleShot(kPlayerEndMs, player, [player] { player->kill(); });
    player->terminate();
}

}  // namespace tavro::qt
