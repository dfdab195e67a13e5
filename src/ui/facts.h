// The computer information panel: the facts filled in once at start-up, and the two that the clock's tick keeps
// current.
#pragma once

#include "core/ports.h"

namespace tavro {

// Starts the live clock and fills the computer's name, processor, memory and IP address.
void FillComputerInfo(Context& ctx);
// The network's latency: the latest echo's round trip.
void ShowLatency(Context& ctx);
// The processor's load on the gradient bar.
void ShowProcessorLoad(Context& ctx);

}  // namespace tavro
