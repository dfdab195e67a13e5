// The time page parser and the conversions its result goes through, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/codec.h"
#include "core/text.h"
#include "nettime/time_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = tavro::ParseTimePage(page);
    if (text) {
        // The date and three values, each a piece of the page (the values may overlap), and the three units.
        if (text->size() > 4 * page.size() + 6) std::abort();
        if (text->size() < 6 || text->compare(text->size() - 2, 2, "\xC3\xEB") != 0) std::abort();  // "秒"
        (void)tavro::ToDateTime(tavro::GbkToUtf8(*text));
    }
    (void)tavro::ToDateTime(page);
    (void)tavro::ToNumber(page);
    (void)tavro::ToInteger(page);
    return 0;
}
