// Cutting the Beijing time out of the time page.
#pragma once

#include <optional>
#include <string>

namespace tavro {

// The time text (date, hour "时", minute "分", second "秒") as the page's own GBK bytes, or nothing when a piece
// the chain of splits needs is missing. Takes any bytes; work and memory stay linear in the page's size.
std::optional<std::string> ParseTimePage(const std::string& pageBytes);

}  // namespace tavro
