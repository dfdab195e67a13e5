#include <errno.h>
#include <iconv.h>

#include "core/codec.h"
#include "core/encoding.h"

namespace tavro {

namespace {

constexpr const char* kGbk = "CP936";

// One conversion descriptor for the length of a call, opened at the first character that needs it: most texts (the
// settings' numbers and host names, read every second) are ASCII and need none.
class Converter {
public:
    Converter(const char* to, const char* from) : to_(to), from_(from) {}
    ~Converter() {
        if (cd_ != kClosed && cd_ != kFailed) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() {
        if (cd_ == kClosed) cd_ = iconv_open(to_, from_);
        return cd_ != kFailed;
    }

    // Converts one whole character; false when the target set has no such character.
    bool Convert(const char* in, std::size_t length, std::string& out) {
        char buffer[16];
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buffer;
        std::size_t inLeft = length, outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        return true;
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
    static inline const iconv_t kClosed = nullptr;
    const char* to_;
    const char* from_;
    iconv_t cd_ = kClosed;
};

}  // namespace

std::string Utf8ToGbk(const std::string& utf8) {
    Converter converter(kGbk, "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp == kNoCodePoint || !converter.ok() || !converter.Convert(utf8.data() + start, pos - start, out)) {
            out += '?';
        }
    }
    return out;
}

std::string GbkToUtf8(const std::string& gbk) {
    Converter converter("UTF-8", kGbk);
    return GbkToUtf8ByCharacter(gbk, [&converter](const char* bytes, std::size_t length, std::string& out) {
        return converter.ok() && converter.Convert(bytes, length, out);
    });
}

}  // namespace tavro
