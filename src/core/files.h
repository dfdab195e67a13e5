// Whole-file access for the settings file, implemented once per platform. Paths are UTF-8 texts.
#pragma once

#include <optional>
#include <string>

namespace tavro {

// The file's bytes; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Writes the bytes to a new file beside `path` and renames it over `path`, so that a reader, or a later start
// after the process was killed at any point, finds either the old content or the new, never a mix or nothing.
// False when the directory or file cannot be written; `path` is then untouched.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

bool PathIsFile(const std::string& path);

// Removes the temporary files that replacements of `path` left behind when their process was killed between
// writing and renaming: those of processes no longer running, and this process's own (from an earlier process
// that had its id). A replacement under way in another running copy of the program keeps its file.
void RemoveInterruptedReplacements(const std::string& path);

}  // namespace tavro
