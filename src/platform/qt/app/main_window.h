// The program's one window on Qt: built from the layout table, it is the Window port (controls by name and
// property), and it hands every event to the core's event gate, which raises the handler that owns it.
//
// Its jobs, one file each: main_window.cpp (life from creation to the end, the waits), build.cpp (the controls from
// the layout table), widgets.cpp (what it paints itself), timers.cpp (the three timers), window_port.cpp
// (properties), routing.cpp (events to the gate), tray_menu.cpp and file_dialog.cpp. The runtime is
// system/runtime.cpp, the services system/.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/forwarding.h"
#include "app/gate.h"
#include "app/window_base.h"
#include "core/layout.h"
#include "core/ports.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {

class MainWindow final : public QWidget, public WindowBase, private GateHost, private WindowHost {
public:
    MainWindow(SettingsStore& settings, System& system, RuntimeActions actions = {}, DestroyedControlAlarm alarm = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates every control and the tray icon, raises the created event (InitMainWindow) and shows the window.
    void Create();
    // Runs once the window has gone, after the state has been released: the program's event loop ends there.
    void WhenEnded(std::function<void()> ended) { whenEnded_ = std::move(ended); }
    // The session is ending (the session manager, or SIGTERM from the session's end): the window goes at once.
    void EndSession();

    QWidget* Control(Ctl c) const;
    QSystemTrayIcon* TrayIcon() const { return tray_.get(); }
    QMenu* OpenMenu() const { return menu_.data(); }
    QtRuntime& RuntimePort() { return runtime_; }
    EventGate& Gate() { return gate_; }
    // A tick of a running timer requested from outside (a test): its handler runs at once, through the gate.
    void TickNow(Ctl timer);
    // A choice of the tray menu's item, as the menu makes it.
    void Choose(Ctl item);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QWidget* widget = nullptr;
    };
    struct TimerSlot {
        std::int64_t lastSecond = -1;  // the second of the last own tick
        QTimer timer;
    };

    // GateHost
    void BringWaitToFront() override;
    void RaiseWindow() override;
    void HoldInput(bool hold) override;

    // WindowHost
    QWidget* Owner() override;
    bool WaitOn(QDialog& dialog) override;
    std::optional<std::string> ChooseFile() override;  // file_dialog.cpp
    void ShowMenu(Ctl menu) override;                  // tray_menu.cpp
    void Destroy() override;
    bool TrayIconShown() override;
    void Minimise() override;

    // build.cpp
    void CreateControls();
    QWidget* CreateControl(const ControlSpec& spec);

    // timers.cpp
    void ArmTimer(Ctl timer, bool first);
    void OwnTick(Ctl timer);
    TimerSlot* TimerOf(Ctl timer);

    // window_port.cpp
    Value GetWidgetProperty(Ctl control, Prop property) override;
    void SetWidgetProperty(Ctl control, Prop property, const Value& value) override;
    void ShowTextColour(Ctl control) override;
    void PeriodSet(Ctl timer) override { ArmTimer(timer, true); }

    // routing.cpp
    void Route();
    void Clicked(Ctl c);
    bool IsHeldInput(QObject* watched, QEvent* event) const;

    void StopMusic() override;
    void Finish();

    System& system_;
    QtRuntime runtime_;
    ActingRuntime acting_;  // what the handlers see of it
    EventGate gate_;
    std::function<void()> whenEnded_;
    int holds_ = 0;                         // waits under way: the window takes no input while there are any
    std::vector<QPointer<QWidget>> waits_;  // what the handlers wait on, innermost last
    std::array<Slot, kControlCount> slots_{};
    std::array<TimerSlot, kTimerCount> timers_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QMenu> menu_;
};

}  // namespace tavro::qt
