// The shapes of UTF-8 and GBK byte sequences, shared by each platform's GBK codec (so that every platform treats
// broken text the same way) and by the INI scanner.
#pragma once

#include <cstddef>
#include <string>

namespace tavro {

constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// Decodes the code point starting at `pos` and moves `pos` past it. A malformed sequence (bad lead or trail byte,
// overlong form, surrogate, beyond U+10FFFF, cut short) yields kNoCodePoint and moves `pos` past the longest
// prefix that could have started a well-formed sequence, at least one byte.
inline char32_t NextCodePoint(const std::string& s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int length;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        ++pos;
        return kNoCodePoint;
    }
    std::size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        if (i >= s.size()) {
            pos = i;
            return kNoCodePoint;
        }
        const unsigned char b = byte(i);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            pos = i;
            return kNoCodePoint;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    return cp;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

// GBK's shape, shared by the codecs and the INI scanner: a lead byte 0x81..0xFE followed by a trail byte
// 0x40..0xFE other than 0x7F is one two-byte character.
inline bool IsGbkLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
inline bool IsGbkTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// GBK bytes to UTF-8, one character at a time, so that each byte sequence GBK does not define becomes exactly one
// U+FFFD on every platform. `convert(bytes, length, out)` appends one character of 1 or 2 bytes as UTF-8 and
// returns false when the platform's converter does not know it.
template <typename ConvertOne>
std::string GbkToUtf8ByCharacter(const std::string& gbk, ConvertOne convert) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[pos]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++pos;
            continue;
        }
        std::size_t length = 1;
        if (IsGbkLead(b) && pos + 1 < gbk.size() && IsGbkTrail(static_cast<unsigned char>(gbk[pos + 1]))) length = 2;
        if (!convert(gbk.data() + pos, length, out)) AppendUtf8(out, kReplacementCharacter);
        pos += length;
    }
    return out;
}

}  // namespace tavro
