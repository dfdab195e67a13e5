// The advance reminder's arithmetic, apart from its handlers.
#pragma once

#include <cstdint>

namespace tavro {

// The difference of the two digit strings as it is stored: truncated toward zero to 64 bits, then the low 32 bits
// as a signed value. A difference that is not a number or lies outside the 64-bit range gives 0, the answer the
// processor's own truncation gives (its "integer indefinite" result has zero low bits).
std::int32_t StoredReminderDifference(double difference);

}  // namespace tavro
