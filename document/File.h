#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarnelle::document {

// What identifies one state of an opened file's contents: any write in place changes the size
// or the modification time.
struct FileStamp
{
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// An open regular file, read at given offsets. This and its platform source are the only places
// that talk to the operating system. The file stays open for the object's lifetime, so a file
// replaced (renamed over) or deleted by another program still reads as it was when opened.
// Every failure throws DocumentError naming the file and the reason.
class File
{
public:
    // Refuses anything but a regular file, without blocking on FIFOs or devices.
    explicit File(const std::filesystem::path &path);
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // The size and modification time of the opened file now.
    FileStamp stamp() const;

    // False when the path now names another file than the one opened (it was replaced, or
    // deleted and made anew); true while it names this one, and when it names none.
    bool stillAtPath() const;

    // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
    std::size_t readAt(std::uint64_t offset, char *buffer, std::size_t size) const;

    // Tells the system the file is about to be read from start to end once.
    void adviseSequential() const;

private:
    std::filesystem::path m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace tarnelle::document
