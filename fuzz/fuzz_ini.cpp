// The settings file's reader and writer on any file bytes and any value.
//
// Input: byte 0 picks the section, byte 1 the key; then the value up to the first NUL byte; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/codec.h"
#include "core/encoding.h"
#include "settings/ini.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsValidUtf8(const std::string& s) {
    for (std::size_t pos = 0; pos < s.size();) {
        if (tavro::NextCodePoint(s, pos) == tavro::kNoCodePoint) return false;
    }
    return true;
}

// What a written value reads back as: one line, without blanks at its ends.
std::string Expected(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    std::size_t start = 0;
    while (start < value.size() && blank(value[start])) ++start;
    return value.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const char* const kSections[] = {"config", "CONFIG", "other", "s"};
    static const char* const kKeys[] = {"years", "MIN", "path", "k"};
    const std::string section = kSections[data[0] & 3];
    const std::string key = kKeys[data[1] & 3];
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t nul = rest.find('\0');
    const std::string value = nul == std::string::npos ? std::string() : rest.substr(0, nul);
    const std::string file = nul == std::string::npos ? rest : rest.substr(nul + 1);

    if (const std::optional<std::string> read = tavro::IniGet(file, section, key)) {
        Check(read->size() <= file.size());
        Check(IsValidUtf8(tavro::GbkToUtf8(*read)));
    }

    // A write reads back, leaves every other key as it was, and writing the same again changes nothing.
    const std::string written = tavro::IniSet(file, section, key, value);
    Check(tavro::IniGet(written, section, key) == Expected(value));
    const char* other = kKeys[(data[1] + 1) & 3];
    Check(tavro::IniGet(written, section, other) == tavro::IniGet(file, section, other));
    Check(tavro::IniGet(written, "elsewhere", key) == tavro::IniGet(file, "elsewhere", key));
    Check(tavro::IniSet(written, section, key, value) == written);
    Check(written.size() <= file.size() + section.size() + key.size() + value.size() + 9);

    Check(IsValidUtf8(tavro::GbkToUtf8(value)));
    (void)tavro::Utf8ToGbk(value);
    return 0;
}
