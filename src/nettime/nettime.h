// Setting the computer's clock from the web time page.
#pragma once

#include "core/ports.h"

namespace tavro {

void SyncNetworkTime(Context& ctx);

}  // namespace tavro
