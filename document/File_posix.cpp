#include "document/File.h"

#include "document/DocumentError.h"

#include <cerrno>
#include <fcntl.h>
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
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::size_t File::readAt(std::uint64_t offset, char *buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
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

} // namespace tarnelle::document
