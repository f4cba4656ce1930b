// The Windows side of File. Other programs may rename, replace or delete the file while it is
// open here (FILE_SHARE_DELETE), just as on POSIX systems.
#include "document/File.h"

#include "document/DocumentError.h"
#include "document/ReplacingFile.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace tarnelle::document {

namespace {

std::string reasonFor(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // When no message is found, text stays null and length 0, so the reason comes out empty.
    // ::LocalFree accepts null.
    std::wstring wide(text ? text : L"", length);
    ::LocalFree(text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", which fits inside a longer sentence.
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.'))
        wide.pop_back();
    // The path type serves only to turn UTF-16 into UTF-8.
    const auto u8 = std::filesystem::path(wide).u8string();
    return std::string(u8.begin(), u8.end());
}

HANDLE handleOf(void *handle)
{
    return static_cast<HANDLE>(handle);
}

} // namespace

File::File(const std::filesystem::path &path)
    : m_path(path)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that it reaches the attribute check
    // below and gets its own message instead of a plain access error.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw DocumentError(failureText("open", path, reasonFor(::GetLastError())));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        throw DocumentError(failureText("open", path, "Not a regular file"));
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (::GetFileInformationByHandle(handle, &info)
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        throw DocumentError(failureText("open", path, "Is a directory"));
    }
    // Stored last: a constructor that throws runs no destructor, so each failing path above closes
    // the handle itself.
    m_handle = handle;
}

File::~File()
{
    if (m_handle)
        ::CloseHandle(handleOf(m_handle));
}

// Asked before every line read, so only the size and the time are fetched:
// GetFileInformationByHandle also asks the volume for its serial number, which costs far more.
FileStamp File::stamp() const
{
    LARGE_INTEGER size {};
    FILETIME written {};
    if (!::GetFileSizeEx(handleOf(m_handle), &size)
        || !::GetFileTime(handleOf(m_handle), nullptr, nullptr, &written))
        throw DocumentError(failureText("read", m_path, reasonFor(::GetLastError())));
    // Ticks of 100 ns since 1601, counted from 1970 as on POSIX systems so that the nanoseconds
    // fit in 64 bits.
    constexpr std::int64_t ticksTo1970 = 116'444'736'000'000'000;
    // Worked example: a file written one second into 1970 has 116,444,736,010,000,000 ticks; less
    // the offset that leaves 10,000,000, and times 100 it is 1,000,000,000 ns. Times before 1970
    // come out negative, hence the signed type.
    const std::int64_t ticks = static_cast<std::int64_t>(
        (std::uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    return { static_cast<std::uint64_t>(size.QuadPart), (ticks - ticksTo1970) * 100 };
}

// False only when a different file is seen at the path. A name that cannot be opened, or a query
// that fails, counts as unchanged.
bool File::stillAtPath() const
{
    // Asking for attributes alone keeps this open from clashing with a program that denies others
    // reading.
    HANDLE named = ::CreateFileW(m_path.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return true;
    BY_HANDLE_FILE_INFORMATION namedInfo {};
    BY_HANDLE_FILE_INFORMATION openedInfo {};
    const bool known = ::GetFileInformationByHandle(named, &namedInfo)
        && ::GetFileInformationByHandle(handleOf(m_handle), &openedInfo);
    ::CloseHandle(named);
    // Volume serial number and file index together identify a file. Both handles were open when
    // they were read, so neither index could have passed to another file in between.
    return !known
        || (namedInfo.dwVolumeSerialNumber == openedInfo.dwVolumeSerialNumber
            && namedInfo.nFileIndexHigh == openedInfo.nFileIndexHigh
            && namedInfo.nFileIndexLow == openedInfo.nFileIndexLow);
}

// Reads until the buffer is full or the file ends, so a result below `size` means the end was
// reached. Each read carries its own position and takes nothing from the handle's file pointer.
std::size_t File::readAt(std::uint64_t offset, char *buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at {};
        const std::uint64_t position = offset + done;
        // The position goes over in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        // ::ReadFile counts in 32 bits, so a larger request is split into pieces of at most 1 GiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handleOf(m_handle), buffer + done, want, &got, &at)) {
            const DWORD error = ::GetLastError();
            // A read that starts at or past the end fails with this code when a position is given;
            // it is an end, not an error.
            if (error == ERROR_HANDLE_EOF)
                break;
            throw DocumentError(failureText("read", m_path, reasonFor(error)));
        }
        // Without this stop, a read that succeeds with no bytes would repeat forever.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::adviseSequential() const { }

ReplacingFile::ReplacingFile(const std::filesystem::path &target)
    : m_target(target)
    , m_final(target)
{
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        // If the link cannot be resolved, m_final stays the target as named.
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (!error)
            m_final = resolved;
    }
    if (std::filesystem::exists(m_final, error)
        && !std::filesystem::is_regular_file(m_final, error))
        throw DocumentError(failureText("write", target, "Not a regular file"));
    HANDLE handle = INVALID_HANDLE_VALUE;
    // CREATE_NEW refuses a name already taken, and the next attempt adds one to the tick count in
    // the name. The file lies beside the final one, so commit() can rename it within one
    // directory.
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        m_temporary = m_final;
        m_temporary += L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(::GetTickCount64() + attempt);
        handle = ::CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        // Another name would not cure any other error, so the loop ends with that error still set
        // for the message below.
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        throw DocumentError(failureText("write", target, reasonFor(::GetLastError())));
    m_handle = handle;
}

ReplacingFile::~ReplacingFile()
{
    // Closing comes first: the file was opened without sharing, so it could not be deleted while
    // the handle is open.
    if (m_handle)
        ::CloseHandle(handleOf(m_handle));
    if (!m_committed)
        ::DeleteFileW(m_temporary.c_str());
}

void ReplacingFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(m_handle), bytes.data(), chunk, &written, nullptr))
            throw DocumentError(failureText("write", m_target, reasonFor(::GetLastError())));
        // Moves on by what was really written, so a short write continues with the remaining
        // bytes.
        bytes.remove_prefix(written);
    }
}

// The order matters: flush, close, rename. The bytes are on the disk before the name points to
// them, and the unshared handle would block the rename if it were still open.
void ReplacingFile::commit()
{
    HANDLE handle = handleOf(m_handle);
    // Cleared before anything can throw, so the destructor does not close the handle a second
    // time.
    m_handle = nullptr;
    const bool flushed = ::FlushFileBuffers(handle);
    // Saved now because ::CloseHandle may overwrite the last error.
    const DWORD flushError = ::GetLastError();
    ::CloseHandle(handle);
    if (!flushed)
        throw DocumentError(failureText("write", m_target, reasonFor(flushError)));
    if (!::MoveFileExW(m_temporary.c_str(), m_final.c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw DocumentError(failureText("write", m_target, reasonFor(::GetLastError())));
    // Set only after the rename; on any earlier failure the destructor still deletes the temporary
    // file.
    m_committed = true;
}

} // namespace tarnelle::document
