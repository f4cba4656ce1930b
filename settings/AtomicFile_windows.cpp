// The Windows side of AtomicFile. ReplaceFileW keeps the replaced file's attributes, security
// descriptor and creation time; MoveFileExW covers the first write, when there is nothing to
// replace yet.
#include "settings/AtomicFile.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>

namespace tarnelle::settings::platform {

namespace {

// Sole owner of one Win32 handle: the destructor closes whatever close() has not, and copying is
// barred because two owners would close the same handle twice.
class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    { }
    ~Handle()
    {
        if (isValid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    HANDLE get() const { return m_handle; }
    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Reports whether CloseHandle succeeded, which the destructor can't. The member is reset
    // first, so even a failed close is not tried again by the destructor.
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

std::wstring widePath(const std::string &path)
{
    // Settings paths are 8-bit text in the ANSI code page, as std::filesystem reads them.
    return std::filesystem::path(path).wstring();
}

std::wstring randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    // std::size counts the terminating NUL, so the upper bound is 37 - 2 = 35, the index of "z";
    // the distribution includes both bounds.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(digits)) - 2);
    std::wstring suffix(8, L'0');
    for (wchar_t &c : suffix)
        c = digits[pick(generator)];
    return suffix;
}

} // namespace

ReadResult readFile(const std::string &path, std::string &contents)
{
    contents.clear();
    Handle file(::CreateFileW(widePath(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isValid()) {
        // Only an absent file or folder counts as Missing, which lets IniFile::writeString create
        // the file; other errors, such as a denied open, are Failed and stop the write.
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    // A name such as NUL opens a device, which has no file contents to read or keep.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return ReadResult::Failed;

    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            // Drops the chunks already appended, so a failure halfway can't pass for a shorter
            // file.
            contents.clear();
            return ReadResult::Failed;
        }
        if (got == 0)
            return ReadResult::Read;
        contents.append(buffer, got);
    }
}

bool replaceFile(const std::string &path, std::string_view contents)
{
    const std::wstring target = widePath(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;

    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    // CREATE_NEW refuses a name that is taken, so an existing file is not overwritten. Only that
    // collision is retried; other errors return at once, with no temporary to delete.
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        // Extending the target's own path keeps the temporary in its directory and so on its
        // volume, which ReplaceFileW requires.
        temporary = target + L".tmp-" + randomSuffix();
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    Handle file(created);
    if (!file.isValid())
        return false;

    // The close must come before the delete: the file was opened with share mode 0, so DeleteFileW
    // would fail while the handle is open.
    const auto fail = [&] {
        if (file.isValid())
            file.close();
        ::DeleteFileW(temporary.c_str());
        return false;
    };

    while (!contents.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file.get(), contents.data(), chunk, &written, nullptr))
            return fail();
        contents.remove_prefix(written);
    }
    // Flushing first puts the data on disk before the target's name can refer to it; the unshared
    // handle must then be closed for the rename to work.
    if (!::FlushFileBuffers(file.get()) || !file.close())
        return fail();

    // MOVEFILE_REPLACE_EXISTING still lets the move succeed if a target has appeared since the
    // attributes were read.
    const bool replaced = exists ? ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            != 0
                                 : ::MoveFileExW(temporary.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            != 0;
    if (!replaced)
        return fail();
    return true;
}

} // namespace tarnelle::settings::platform
