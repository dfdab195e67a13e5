#include "platform/win32/system/verified_file.h"

#include <bcrypt.h>

#include <vector>

#include "platform/win32/base/system_dll.h"

namespace tavro::win32 {
namespace {

// CNG's hashing calls, from bcrypt.dll in the system folder (Windows Vista and later), loaded the first time a file
// is checked: only the clock's consent step needs them.
struct Cng {
    using OpenAlgorithmFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
    using CloseAlgorithmFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
    using GetPropertyFn = NTSTATUS(WINAPI*)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG);
    using CreateHashFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
    using HashDataFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using FinishHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using DestroyHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

    OpenAlgorithmFn openAlgorithm = SystemFunction<OpenAlgorithmFn>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    CloseAlgorithmFn closeAlgorithm = SystemFunction<CloseAlgorithmFn>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
    GetPropertyFn getProperty = SystemFunction<GetPropertyFn>(L"bcrypt.dll", "BCryptGetProperty");
    CreateHashFn createHash = SystemFunction<CreateHashFn>(L"bcrypt.dll", "BCryptCreateHash");
    HashDataFn hashData = SystemFunction<HashDataFn>(L"bcrypt.dll", "BCryptHashData");
    FinishHashFn finishHash = SystemFunction<FinishHashFn>(L"bcrypt.dll", "BCryptFinishHash");
    DestroyHashFn destroyHash = SystemFunction<DestroyHashFn>(L"bcrypt.dll", "BCryptDestroyHash");

    bool Loaded() const {
        return openAlgorithm && closeAlgorithm && getProperty && createHash && hashData && finishHash && destroyHash;
    }
};

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

std::optional<Sha256> Hash(const Cng& cng, HANDLE file) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Succeeded(cng.openAlgorithm(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return std::nullopt;
    struct AlgorithmCloser {
        const Cng& cng;
        BCRYPT_ALG_HANDLE algorithm;
        ~AlgorithmCloser() { cng.closeAlgorithm(algorithm, 0); }
    } closeAlgorithm{cng, algorithm};

    // Windows 7 wants the caller to hand in the hash object's memory; later Windows would allocate it alone.
    DWORD objectSize = 0;
    ULONG written = 0;
    if (!Succeeded(cng.getProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                                   sizeof objectSize, &written, 0)) ||
        written != sizeof objectSize)
        return std::nullopt;
    std::vector<UCHAR> object(objectSize);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(cng.createHash(algorithm, &hash, object.data(), objectSize, nullptr, 0, 0))) return std::nullopt;
    struct HashDestroyer {
        const Cng& cng;
        BCRYPT_HASH_HANDLE hash;
        ~HashDestroyer() { cng.destroyHash(hash); }
    } destroyHash{cng, hash};

    std::vector<UCHAR> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        if (!Succeeded(cng.hashData(hash, buffer.data(), read, 0))) return std::nullopt;
    }
    Sha256 digest{};
    if (!Succeeded(cng.finishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) return std::nullopt;
    return digest;
}

// The path of the file behind `handle` as the file system names it, links resolved, in the "\\?\" form; empty when
// Windows cannot say.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 4; ++tries) {
        const DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n);  // too small: n is the size needed, its NUL included
    }
    return {};
}

// The path without the "\\?\" that marks it, as the shell and the loader take paths; a path too long for that form
// keeps it.
std::wstring UsualForm(const std::wstring& path) {
    std::wstring usual;
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        usual = L"\\\\" + path.substr(8);
    } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':' && path[6] == L'\\') {
        usual = path.substr(4);
    } else {
        return path;
    }
    return usual.size() < MAX_PATH ? usual : path;
}

}  // namespace

std::optional<Sha256> HashFile(HANDLE file) {
    static const Cng cng;
    if (!cng.Loaded()) return std::nullopt;
    return Hash(cng, file);
}

std::optional<VerifiedFile> VerifiedFile::Open(const std::wstring& path, const Sha256& expected) {
    // Others may read it, nothing more: while this handle is open Windows refuses every open of the file for writing
    // or for deleting, and renaming it, or moving another file onto its name, needs the one or the other. An open
    // fails here, too, while another program holds it open for either.
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    // Started by the name the file system gives the open file, not by `path`: a link or junction on the way could be
    // pointed elsewhere meanwhile, the file's own name cannot.
    const std::wstring final = FinalPath(file.get());
    const std::size_t slash = final.find_last_of(L'\\');
    if (final.empty() || slash == std::wstring::npos) return std::nullopt;
    // Windows refuses to rename a folder with an open file anywhere inside it, so that name keeps naming this file.
    // The folder is held all the same, again without sharing deletes, for file systems that would not refuse it.
    // The trailing backslash makes a drive's root the folder, not the drive itself.
    OwnedHandle folder(CreateFileW(final.substr(0, slash + 1).c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return std::nullopt;
    const std::optional<Sha256> digest = HashFile(file.get());
    if (!digest || *digest != expected) return std::nullopt;
    return VerifiedFile(std::move(file), std::move(folder), UsualForm(final));
}

}  // namespace tavro::win32
