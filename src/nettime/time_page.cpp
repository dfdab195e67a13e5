#include "nettime/time_page.h"

#include <vector>

#include "core/text.h"

namespace tavro {

namespace {

// The page is GBK; its markers are matched as GBK bytes.
const std::string kServerTimeMarker = "\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xB1\xBC\xE4:";  // "服务器时间:" (ASCII colon)
const std::string kHourUnit = "\xCA\xB1";                                           // "时"
const std::string kMinuteUnit = "\xB7\xD6";                                         // "分"
const std::string kSecondUnit = "\xC3\xEB";                                         // "秒"
const std::string kWrite = "document.write('";

// The value that follows `key` in the script: everything between the key's first occurrence and the next ';'.
std::optional<std::string> ValueAfter(const std::string& script, const std::string& key) {
    const std::vector<std::string> afterKey = SplitText(script, key);
    if (afterKey.size() < 2) return std::nullopt;
    return SplitText(afterKey[1], ";")[0];
}

}  // namespace

std::optional<std::string> ParseTimePage(const std::string& pageBytes) {
    // Only the stretch between the marker's first and second occurrence counts.
    const std::vector<std::string> sections = SplitText(pageBytes, kServerTimeMarker);
    if (sections.size() < 2) return std::nullopt;

    // The date sits behind the second document.write(' of that stretch, the script with the hour, minute and
    // second behind the fifth.
    const std::vector<std::string> writes = SplitText(sections[1], kWrite);
    if (writes.size() < 6) return std::nullopt;
    std::string timeText = SplitText(writes[2], "')")[0];

    const std::string& script = writes[5];
    const std::pair<const char*, const std::string*> parts[] = {
        {"var hrs = ", &kHourUnit}, {"var min = ", &kMinuteUnit}, {"var sec = ", &kSecondUnit}};
    for (const auto& [key, unit] : parts) {
        const std::optional<std::string> value = ValueAfter(script, key);
        if (!value) return std::nullopt;
        timeText += *value;
        timeText += *unit;
    }
    return timeText;
}

}  // namespace tavro
