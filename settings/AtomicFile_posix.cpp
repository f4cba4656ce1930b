#include "settings/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnelle::settings::platform {

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // close() reports delayed write errors (NFS, full disks), so its result must be looked at.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A link is followed so that a settings file kept elsewhere through a link stays there and the
// link survives. A link to nowhere is replaced like a missing file.
std::string resolvedTarget(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, sizeof(digits) - 2);
    std::string suffix(8, '0');
    for (char &c : suffix)
        c = digits[pick(generator)];
    return suffix;
}

// Makes the rename durable; without it a crash may bring back the old file, which is harmless,
// so failure here is not an error.
void syncDirectory(const std::string &directory)
{
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isValid())
        ::fsync(fd.get());
}

} // namespace

ReadResult readFile(const std::string &path, std::string &contents)
{
    contents.clear();
    // O_NONBLOCK keeps a FIFO in the file's place from hanging the program; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;

    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ReadResult::Failed;
    if (status.st_size > 0)
        contents.reserve(static_cast<std::size_t>(status.st_size));

    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            return ReadResult::Read;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            contents.clear();
            return ReadResult::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

bool replaceFile(const std::string &path, std::string_view contents)
{
    const std::string target = resolvedTarget(path);

    struct stat existing
    {
    };
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return false;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;

    std::string temporary;
    int created = -1;
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        temporary = target + ".tmp-" + randomSuffix();
        created = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (created < 0 && errno != EEXIST)
            return false;
    }
    FileDescriptor fd(created);
    if (!fd.isValid())
        return false;

    const auto fail = [&] {
        if (fd.isValid())
            fd.close();
        ::unlink(temporary.c_str());
        return false;
    };

    if (exists) {
        // The umask trimmed the creation mode; the old file's bits are restored exactly. Handing
        // the file back to its owner only works with privileges, and not doing so is no reason
        // to lose the user's settings.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored
                = ::fchown(fd.get(), existing.st_uid, existing.st_gid);
        }
        if (::fchmod(fd.get(), mode) != 0)
            return fail();
    }
    if (!writeAll(fd.get(), contents) || ::fsync(fd.get()) != 0 || !fd.close())
        return fail();
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail();
    syncDirectory(directoryOf(target));
    return true;
}

} // namespace tarnelle::settings::platform
