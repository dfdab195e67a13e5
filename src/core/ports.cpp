/*
 * Converts a property Value either way: an integer reads as its decimal text, a text as ToInteger
 * of it.
 */
#include "core/ports.h"

#include "core/text.h"

namespace tavro {

std::int64_t AsInteger(const Value& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    // Value has just two alternatives, so this std::get always finds the text.
    return ToInteger(std::get<std::string>(v));
}

std::string AsText(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return ToText(std::get<std::int64_t>(v));
}

}  // namespace tavro
