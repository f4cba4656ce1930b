/*
 * Reads an open file by offset and replaces files as a whole, on POSIX systems. Reading holds one
 * descriptor from construction to destruction, so the contents stay reachable whatever happens to
 * the name. Writing goes to a temporary file beside the target, which takes the target's name only
 * in commit(); until then the target is untouched, and destruction without a commit deletes the
 * temporary. System errors become DocumentError with the system's own reason.
 */
#include "document/File.h"

#include "document/DocumentError.h"
#include "document/ReplacingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarnelle::document {

namespace {

std::string reasonFor(int error)
{
    return std::generic_category().message(error);
}

FileStamp stampOf(const struct stat &info)
{
    // Seconds are widened to 64 bits before multiplying: 2 s and 5 ns give 2'000'000'005.
    return { static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

} // namespace

File::File(const std::filesystem::path &path)
    : m_path(path)
{
    // Non-blocking, so that a FIFO with no writer cannot hang the open; the type is checked on
    // the opened descriptor, so nothing can be swapped in between the check and the reads.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw DocumentError(failureText("open", path, reasonFor(errno)));
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0) {
        // Saved first, because close() may overwrite errno. The descriptor is closed by hand, as
        // no destructor runs for an object whose constructor throws.
        const int error = errno;
        ::close(m_fd);
        throw DocumentError(failureText("open", path, reasonFor(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throw DocumentError(failureText(
            "open", path, S_ISDIR(info.st_mode) ? reasonFor(EISDIR) : "Not a regular file"));
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileStamp File::stamp() const
{
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        throw DocumentError(failureText("read", m_path, reasonFor(errno)));
    return stampOf(info);
}

bool File::stillAtPath() const
{
    struct stat named
    {
    };
    struct stat opened
    {
    };
    if (::stat(m_path.c_str(), &named) != 0 || ::fstat(m_fd, &opened) != 0)
        return true;
    // Device and inode together identify a file. The open descriptor keeps the old inode in use,
    // so a new file cannot have been given its number.
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::size_t File::readAt(std::uint64_t offset, char *buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        // pread() may return less than asked, so the loop goes on until the buffer is full or the
        // file ends. It leaves the descriptor's position alone.
        const ssize_t n
            = ::pread(m_fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw DocumentError(failureText("read", m_path, reasonFor(errno)));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::adviseSequential() const
{
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

namespace {

// A name of its own beside the target, so that two writers never share one.
std::filesystem::path temporaryBeside(const std::filesystem::path &target)
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The array has 36 characters and a closing NUL, so the last index to pick is 37 - 2 = 35.
    std::uniform_int_distribution<int> pick(0, sizeof(digits) - 2);
    std::string suffix = ".tmp-";
    for (int i = 0; i < 8; ++i)
        suffix += digits[pick(generator)];
    std::filesystem::path temporary = target;
    // Appends to the file name without a separator, so the temporary lies in the target's
    // directory and rename() need not cross file systems.
    temporary += suffix;
    return temporary;
}

} // namespace

ReplacingFile::ReplacingFile(const std::filesystem::path &target)
    : m_target(target)
    , m_final(target)
{
    std::error_code error;
    // Writes to the file a link points to, since renaming over the link would replace the link
    // itself. If it cannot be resolved, the given path is kept.
    if (std::filesystem::is_symlink(target, error)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (!error)
            m_final = resolved;
    }
    struct stat existing
    {
    };
    const bool exists = ::stat(m_final.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        throw DocumentError(failureText("write", target, "Not a regular file"));
    // O_EXCL refuses a name that exists, so no other file is overwritten. Only that refusal is
    // worth another name; other errors end the loop.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = temporaryBeside(m_final);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        throw DocumentError(failureText("write", target, reasonFor(errno)));
    // The umask trimmed the creation mode; a file replaced keeps the bits it had.
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        const int failure = errno;
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporary.c_str());
        throw DocumentError(failureText("write", target, reasonFor(failure)));
    }
}

ReplacingFile::~ReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // After a commit the temporary name is gone, renamed to the final one.
    if (!m_committed)
        ::unlink(m_temporary.c_str());
}

void ReplacingFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw DocumentError(failureText("write", m_target, reasonFor(errno)));
        }
        // A write may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReplacingFile::commit()
{
    // close() reports delayed write errors (NFS, a full disk), so its result counts.
    const int fd = m_fd;
    // Cleared before anything can throw, so the destructor does not close the descriptor a second
    // time.
    m_fd = -1;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        const int failure = errno;
        ::close(fd);
        throw DocumentError(failureText("write", m_target, reasonFor(failure)));
    }
    if (::close(fd) != 0 || ::rename(m_temporary.c_str(), m_final.c_str()) != 0)
        throw DocumentError(failureText("write", m_target, reasonFor(errno)));
    // Set last, so a failure in any step above leaves the temporary for the destructor to delete.
    m_committed = true;
}

} // namespace tarnelle::document
