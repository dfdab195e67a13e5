// The program's one window on Qt: built from the layout table, it is the Window port (controls by name and
// property), and it hands every event to the core's event gate, which raises the handler that owns it.
//
// Its jobs, one file each: main_window.cpp (life from creation to the end, the waits, message boxes, the tray icon),
// build.cpp (the controls from the layout table), widgets.cpp (what it paints itself), timers.cpp (the three
// timers), window_port.cpp (properties), routing.cpp (events to the gate), tray_menu.cpp and file_dialog.cpp. The
// computer's capabilities it is handed are in system/.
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

#include "app/window_base.h"
#include "core/layout.h"
#include "core/ports.h"

class QDialog;

namespace tavro::qt {

class MainWindow final : public QWidget, public WindowBase {
public:
    // `capabilities`: what the handlers reach beside the window; `alarm`: told of a control used after the window
    // went.
    MainWindow(const Capabilities& capabilities, DestroyedControlAlarm alarm);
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
    // A choice of the tray menu's item, as the menu makes it.
    void Choose(Ctl item);

    // The Window port's operations of the window as a whole.
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ProcessPendingEvents() override;
    void PopupTrayMenu() override { ShowMenu(Ctl::FileMenu); }  // tray_menu.cpp
    bool ShowTrayBalloon(const std::string& title, const std::string& text) override;
    // Asked afresh each time: a desktop's tray may come up after the program (an autostart before the panel), and
    // Qt moves the icon into it then.
    bool TrayIconShown() override;
    void Minimise() override;
    // Whatever a handler waits in goes with the window; the program's end follows from the event loop.
    void Destroy() override;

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
    // What a handler waits on, for as long as it waits however the wait ends: the tray icon brings it forward, and
    // with `holdInput` the window takes no input meanwhile (a popup menu takes the input itself).
    class Waiting {
    public:
        Waiting(MainWindow& window, QWidget* on, bool holdInput);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        MainWindow& window_;
        bool holdInput_;
    };

    // GateHost
    void BringWaitToFront() override;
    void RaiseWindow() override;
    void HoldInput(bool hold) override;

    // The window that owns boxes and dialogs; nullptr once it has gone.
    QWidget* Owner();
    // Shows `dialog` and waits until it is done, the window taking no input meanwhile, as under a modal box. False
    // when the window went first.
    bool WaitOn(QDialog& dialog);
    std::optional<std::string> ChooseFile() override;  // file_dialog.cpp
    // Pops up the menu's items at the mouse pointer and waits until it closes; a choice raises its item's event
    // later, from the event loop.
    void ShowMenu(Ctl menu);  // tray_menu.cpp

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

    void Finish();

    std::function<void()> whenEnded_;
    int holds_ = 0;                         // waits under way: the window takes no input while there are any
    std::vector<QPointer<QWidget>> waits_;  // what the handlers wait on, innermost last
    std::array<Slot, kControlCount> slots_{};
    std::array<TimerSlot, kTimerCount> timers_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QMenu> menu_;
};

}  // namespace tavro::qt
