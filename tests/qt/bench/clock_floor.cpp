// The clock floor of scripts/bench-linux: the least a Qt program with a live clock costs at idle. One window of the
// main window's size with one label at the clock's place, its text set to the date and time every second, on the
// second as tavro's clock is; nothing else. The bench measures it beside tavro, the same way.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("tavro clock floor"));
    window.setFixedSize(459, 330);
    QLabel clock(&window);
    clock.setGeometry(72, 264, 200, 24);
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    const auto show = [&] {
        const QDateTime now = QDateTime::currentDateTime();
        clock.setText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss  dddd")));
        // Just after the next second turns.
        tick.start(1030 - now.time().msec());
    };
    QObject::connect(&tick, &QTimer::timeout, show);
    show();
    window.show();
    return app.exec();
}
