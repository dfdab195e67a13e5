#include <windows.h>

#include "core/codec.h"
#include "core/encoding.h"

namespace tavro {

namespace {

// Always code page 936 itself, never the machine's ANSI code page: the settings file and the time page are GBK
// wherever the program runs.
constexpr UINT kGbk = 936;

}  // namespace

std::string Utf8ToGbk(const std::string& utf8) {
    // The UTF-8 is decoded here rather than by the system so that broken sequences turn into '?' exactly as on
    // every other platform.
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, pos);
        // Code page 936 holds nothing beyond the BMP; as a surrogate pair such a character would give two '?'.
        wide += cp == kNoCodePoint || cp >= 0x10000 ? L'?' : static_cast<wchar_t>(cp);
    }
    if (wide.empty()) return {};
    // No best-fit: a character GBK lacks becomes '?', not a look-alike.
    const int size = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, "?", nullptr);
    if (size <= 0) return std::string(wide.size(), '?');
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), size, "?",
                        nullptr);
    return out;
}

std::string GbkToUtf8(const std::string& gbk) {
    return GbkToUtf8ByCharacter(gbk, [](const char* bytes, std::size_t length, std::string& out) {
        wchar_t wide[2];
        if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(length), wide, 2) != 1) {
            return false;
        }
        AppendUtf8(out, wide[0]);
        return true;
    });
}

}  // namespace tavro
