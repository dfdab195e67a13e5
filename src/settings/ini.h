// The settings file's INI format, kept byte-compatible with what the platform's own INI functions read and write:
// `key=value` lines under `[section]` headers, CRLF for lines written here, section and key names matched without
// regard to ASCII case, spaces around '=' ignored on read, unknown lines and other sections kept untouched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"

namespace tavro {

// Over the file's raw (GBK) bytes. Names are ASCII; values are returned and taken as the file's bytes.
std::optional<std::string> IniGet(const std::string& fileBytes, const std::string& section, const std::string& key);
// The file's new bytes: the key's value replaced in place, or the key appended at the end of the section, or the
// section (and key) appended at the end of the file.
std::string IniSet(const std::string& fileBytes, const std::string& section, const std::string& key,
                   const std::string& value);

// Over a file on disk, values as UTF-8 texts stored as GBK. A missing file or key reads as the empty text. One
// reading of the file serves all the keys.
std::vector<std::string> ReadIniValuesFromFile(const std::string& path, const std::string& section,
                                               const std::vector<std::string>& keys);
// Creates the file and the section when missing. All the entries go into one replacement of the file (see
// ReplaceFileContents): afterwards it holds all of them, or, on false, what it held before.
bool WriteIniValuesToFile(const std::string& path, const std::string& section, const std::vector<IniEntry>& entries);

}  // namespace tavro
