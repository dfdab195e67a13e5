// A program file checked before Windows is asked to run it as administrator. The clock helper lives beside tavro.exe,
// in a folder the user may write, so any program of that user could put its own file there and have the user's "yes"
// at the consent prompt give it an administrator's rights. So the helper is run only when its bytes are those this
// build made, read through a handle that keeps anyone from changing, replacing or moving it until it has started.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/base/handle.h"

namespace tavro::win32 {

using Sha256 = std::array<std::uint8_t, 32>;

// The SHA-256 of tavro-setclock.exe as this build linked it, taken from the file when it was built (the build writes
// the source that defines it).
extern const Sha256 kClockHelperSha256;

// The SHA-256 of what `file` holds from where it stands to its end, read through that handle and hashed by Windows'
// own code (CNG, bcrypt.dll); nothing when reading or hashing fails.
std::optional<Sha256> HashFile(HANDLE file);

// A file held open so that, until this owner goes, nobody can write, replace, delete or rename it nor rename its
// folder, and whose bytes, read through the held handle, had the expected SHA-256.
class VerifiedFile {
public:
    // Nothing when `path` is missing or no file, when another program has it open for writing or deleting, or when
    // its bytes differ.
    static std::optional<VerifiedFile> Open(const std::wstring& path, const Sha256& expected);

    // The file's own path, with every link and junction on the way resolved, as the file system names it: the path
    // by which to start it, since it names the very file that was checked for as long as this owner holds it.
    const std::wstring& Path() const { return path_; }

private:
    VerifiedFile(OwnedHandle file, OwnedHandle folder, std::wstring path)
        : file_(std::move(file)), folder_(std::move(folder)), path_(std::move(path)) {}

    OwnedHandle file_;
    OwnedHandle folder_;
    std::wstring path_;
};

}  // namespace tavro::win32
