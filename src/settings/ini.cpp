#include "settings/ini.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/codec.h"
#include "core/encoding.h"
#include "core/files.h"
#include "core/text.h"

namespace tavro {

namespace {

// One line of the file: [start, contentEnd) is its text, [contentEnd, end) its line ending ("\r\n", "\n", or
// nothing on a last line without one).
struct Line {
    std::size_t start;
    std::size_t contentEnd;
    std::size_t end;
};

enum class LineKind { Blank, Header, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name;   // the section's name for a header, the key for a key line
    std::string_view value;  // key lines only
};

// The blanks around names and values: spaces and tabs.
constexpr std::string_view kBlanks = " \t";

// Calls `visit(line)` for every line in order until it returns false.
template <typename Visit>
void ForEachLine(const std::string& bytes, Visit visit) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        Line line;
        if (found) {
            line.end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
            line.contentEnd = line.end - 1;
        } else {
            line.end = bytes.size();
            line.contentEnd = line.end;
        }
        if (line.contentEnd > start && bytes[line.contentEnd - 1] == '\r') --line.contentEnd;
        line.start = start;
        if (!visit(line)) return;
        start = line.end;
    }
}

// The first occurrence of the ASCII byte `c`, stepping over two-byte GBK characters so that a trail byte that
// happens to equal `c` (']' is one) is not taken for it.
std::size_t FindAscii(std::string_view s, char c) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (IsGbkLead(b) && i + 1 < s.size() && IsGbkTrail(static_cast<unsigned char>(s[i + 1]))) {
            i += 2;
        } else if (s[i] == c) {
            return i;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

ParsedLine Parse(const std::string& bytes, const Line& line) {
    std::string_view text(bytes.data() + line.start, line.contentEnd - line.start);
    text = Trim(text, kBlanks, "");
    ParsedLine parsed;
    if (text.empty()) return parsed;
    if (text.front() == '[') {
        // A header without its ']' still opens a section, named by the rest of the line.
        text.remove_prefix(1);
        parsed.kind = LineKind::Header;
        parsed.name = Trim(text.substr(0, FindAscii(text, ']')), kBlanks);
        return parsed;
    }
    const std::size_t eq = FindAscii(text, '=');
    if (eq == std::string_view::npos) {
        parsed.kind = LineKind::Other;
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = Trim(text.substr(0, eq), kBlanks);
    parsed.value = Trim(text.substr(eq + 1), kBlanks);
    return parsed;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to ASCII case. Two-byte GBK characters must match exactly: their trail bytes can be
// ASCII letters, and folding those would equate different characters.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        const auto lead = static_cast<unsigned char>(a[i]);
        if (IsGbkLead(lead) && i + 1 < a.size() && IsGbkTrail(static_cast<unsigned char>(a[i + 1]))) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i += 2;
        } else {
            if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
            ++i;
        }
    }
    return true;
}

// Where the section and the key are in the file.
struct Location {
    bool sectionFound = false;
    Line lastFilledLine{};  // the section's last non-blank line, its header at least
    bool keyFound = false;
    Line keyLine{};
    std::string_view value;
};

// Only the first section of that name counts, and in it only the first line of that key.
Location Locate(const std::string& bytes, std::string_view section, std::string_view key) {
    Location at;
    bool inSection = false;
    ForEachLine(bytes, [&](const Line& line) {
        const ParsedLine parsed = Parse(bytes, line);
        if (parsed.kind == LineKind::Header) {
            if (inSection) return false;
            inSection = SameName(parsed.name, section);
            if (inSection) {
                at.sectionFound = true;
                at.lastFilledLine = line;
            }
            return true;
        }
        if (!inSection) return true;
        if (parsed.kind != LineKind::Blank) at.lastFilledLine = line;
        if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            at.keyFound = true;
            at.keyLine = line;
            at.value = parsed.value;
            return false;
        }
        return true;
    });
    return at;
}

// A written text stays on its one line: a line break inside it would start a line of its own, which could pose
// as another key or section.
std::string OneLine(std::string s) {
    for (char& c : s) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return s;
}

// What a last line without a line ending needs so that something can follow it.
const char* EndingToAdd(const std::string& bytes) {
    if (bytes.empty() || bytes.back() == '\n') return "";
    return bytes.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::optional<std::string> IniGet(const std::string& fileBytes, const std::string& section, const std::string& key) {
    const Location at = Locate(fileBytes, section, key);
    if (!at.keyFound) return std::nullopt;
    return std::string(at.value);
}

std::string IniSet(const std::string& fileBytes, const std::string& section, const std::string& key,
                   const std::string& value) {
    const std::string cleanSection = OneLine(section);
    const std::string keyLine = OneLine(key) + "=" + OneLine(value);
    const Location at = Locate(fileBytes, cleanSection, OneLine(key));

    std::string result;
    result.reserve(fileBytes.size() + cleanSection.size() + keyLine.size() + 8);
    if (at.keyFound) {
        // The line's own ending stays, whatever it was.
        result.append(fileBytes, 0, at.keyLine.start);
        result += keyLine;
        result.append(fileBytes, at.keyLine.contentEnd, std::string::npos);
    } else if (at.sectionFound) {
        const Line& last = at.lastFilledLine;
        result.append(fileBytes, 0, last.end);
        result += EndingToAdd(result);
        result += keyLine;
        result += "\r\n";
        result.append(fileBytes, last.end, std::string::npos);
    } else {
        result = fileBytes;
        result += EndingToAdd(result);
        result += "[" + cleanSection + "]\r\n" + keyLine + "\r\n";
    }
    return result;
}

std::vector<std::string> ReadIniValuesFromFile(const std::string& path, const std::string& section,
                                               const std::vector<std::string>& keys) {
    std::vector<std::string> values(keys.size());
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return values;
    const std::string gbkSection = Utf8ToGbk(section);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const std::optional<std::string> value = IniGet(*bytes, gbkSection, Utf8ToGbk(keys[i]))) {
            values[i] = GbkToUtf8(*value);
        }
    }
    return values;
}

bool WriteIniValuesToFile(const std::string& path, const std::string& section, const std::vector<IniEntry>& entries) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    // A file that exists but cannot be read must not be replaced by one holding only these keys.
    if (!bytes && PathIsFile(path)) return false;
    std::string updated = bytes.value_or(std::string());
    const std::string gbkSection = Utf8ToGbk(section);
    for (const IniEntry& e : entries) updated = IniSet(updated, gbkSection, Utf8ToGbk(e.key), Utf8ToGbk(e.value));
    return ReplaceFileContents(path, updated);
}

}  // namespace tavro
