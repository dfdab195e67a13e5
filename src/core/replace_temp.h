// The name of the temporary file that ReplaceFileContents writes beside its target before renaming it over the
// target. A stray file of this name is what remains when the process was killed in the middle of a replacement.
#pragma once

#include <optional>
#include <string>

namespace tavro {

// `path` followed by ".~tmp" and this process's id.
std::string ReplacementTempPath(const std::string& path);

// For a file name that is `baseName` followed by ".~tmp" and a process id in decimal: that id. Nothing for any other
// name.
inline std::optional<unsigned long> ReplacementTempOwner(const std::string& fileName, const std::string& baseName) {
    const std::string prefix = baseName + ".~tmp";
    if (fileName.size() <= prefix.size() || fileName.size() > prefix.size() + 10 ||
        fileName.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    unsigned long long id = 0;
    for (std::size_t i = prefix.size(); i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<unsigned>(c - '0');
    }
    if (id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(id);
}

}  // namespace tavro
