// The open-file dialog behind ">>": Qt's own, the same on every desktop, and one the window's wait can own.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "core/layout.h"
#include "platform/qt/app/main_window.h"

namespace tavro::qt {
namespace {

// "name|pattern|name|pattern|" as the dialog's filters. Programs on Linux carry no ".exe", so that entry lists
// every file; the user picks the program by name.
QStringList DialogFilters(const char* filter) {
    const QStringList parts = QString::fromUtf8(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern.compare("*.exe", Qt::CaseInsensitive) == 0) pattern = "*";
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters;
}

}  // namespace

std::optional<std::string> MainWindow::ChooseFile() {
    const UnitSpec& units = Units();
    QFileDialog box(Owner());
    // Qt's own dialog: the same on every desktop, and one the window's wait can own.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setNameFilters(DialogFilters(units.dialogFilter));
    // Without drive D: the dialog opens in the home folder.
    const QString initial = QString::fromUtf8(units.dialogInitialDir);
    box.setDirectory(QFileInfo(initial).isDir() ? initial : QDir::homePath());
    if (!WaitOn(box) || box.result() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace tavro::qt
