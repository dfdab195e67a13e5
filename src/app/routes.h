// What each event of the window raises, the same on every platform: the handler of a click or a menu choice, and
// of each timer's tick. Every front end hands these to the event gate.
#pragma once

#include "app/gate.h"

namespace tavro {

// The handler of a click on the control or a choice of the menu item; nullptr for what raises nothing of its own
// ("退出" goes to EventGate::ExitRequest instead).
EventGate::Handler ClickHandler(Ctl c);
// The handler of the timer's tick; nullptr for any other control.
EventGate::Handler TickHandler(Ctl timer);

}  // namespace tavro
