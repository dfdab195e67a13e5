// The name of the temporary file that ReplaceFileContents writes beside its target before renaming it over the
// target. A stray file of this name is what remains when the process was killed in the middle of a replacement.
#pragma once

#include <string>

namespace tavro {

// `path` followed by ".~tmp" and this process's id.
std::string ReplacementTempPath(const std::string& path);

}  // namespace tavro
