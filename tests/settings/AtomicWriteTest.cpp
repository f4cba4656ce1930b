// Replacing the settings file: failures leave the old file as it was, permissions and owner
// carry over, links are followed. The ways of forcing a failure here must work for a normal
// user and for root, whom permission bits don't stop.
#include "settings/IniFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnelle::settings {
namespace {

using testing_support::directoryListing;
using testing_support::fileText;
using testing_support::putFile;
using testing_support::TempDir;

namespace fs = std::filesystem;

// Any exception other than WriteError leaves this function and fails the calling test.
void expectWriteError(IniFile &ini, const std::string &value)
{
    try {
        ini.writeString("Font", "Font Name", value);
        ADD_FAILURE() << "the write succeeded";
    } catch (const WriteError &error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini.fileName());
    }
}

TEST(AtomicWriteTest, aMissingDirectoryFailsTheWrite)
{
    TempDir dir;
    IniFile ini(dir.file("gone/quendle.ini"));
    EXPECT_EQ(ini.readString("Font", "Font Name", "default"), "default");
    expectWriteError(ini, "Fixedsys");
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
}

// Something that can't be read must not be replaced by a file holding only the key written:
// its contents are unknown, so the write fails instead.
TEST(UnreadableFileTest, aDirectoryInItsPlaceReadsAsDefaultsAndIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    fs::create_directory(path);
    putFile(path + "/inside", "x");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("Font", "Font Name", "default"), "default");
    expectWriteError(ini, "Fixedsys");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fileText(path + "/inside"), "x");
}

// Permissions, owners, links and resource limits are POSIX matters.
#ifndef _WIN32

const std::string oldSettings = "; kept\n[Font]\nFont Name=Courier New\n[Other]\nx=1\n";

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. stat
// follows links, and if it fails the zeroed status gives mode 0.
mode_t modeOf(const std::string &path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// Permission bits do not stop root, so a test that needs them to runs its reads and writes as
// the unprivileged "nobody" when it runs as root.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (isRoot()) {
            // The group goes first: once the effective user is no longer root, the process may not
            // pick an arbitrary group. Only the effective ids change; the saved user id lets the
            // destructor switch back.
            EXPECT_EQ(::setegid(65534), 0);
            EXPECT_EQ(::seteuid(65534), 0);
            m_switched = true;
        }
    }
    ~AsOrdinaryUser()
    {
        if (m_switched) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }

private:
    // Stays false for a normal user, for whom the destructor must not try to become root.
    bool m_switched = false;
};

// A file size limit stands in for a full disk: the temporary file's write fails half way, for
// root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with EFBIG instead, so this comes before the limit is
        // set.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; the hard one stays, so a normal user can raise it again
        // in the destructor. The limit covers the whole process, so keep the object's scope short.
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // Comes after the limit is lifted, so the default action can't meet the low limit.
        std::signal(SIGXFSZ, m_savedHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

TEST(AtomicWriteTest, aWriteCutShortLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    const auto listing = directoryListing(dir.path());
    IniFile ini(path);
    {
        // oldSettings is 48 bytes, so the limit is 56. With "Courier New" replaced, the new file
        // would need 48 - 11 + 4096 = 4133 bytes, and its write stops short.
        FileSizeLimit limit(oldSettings.size() + 8);
        ASSERT_TRUE(limit.isActive());
        expectWriteError(ini, std::string(4096, 'F'));
    }
    EXPECT_EQ(fileText(path), oldSettings);
    EXPECT_EQ(directoryListing(dir.path()), listing) << "the temporary file was left behind";
}

TEST(AtomicWriteTest, aReadOnlyDirectoryLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    // No write bit, so no temporary file can be made here. The bits for others serve the root run,
    // where "nobody" doesn't own the directory.
    fs::permissions(dir.path(),
        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read
            | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    IniFile ini(path);
    {
        AsOrdinaryUser user;
        expectWriteError(ini, "Fixedsys");
    }
    // Entries can't be removed from a directory without write permission, so it is given back
    // before TempDir goes.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(fileText(path), oldSettings);
    EXPECT_EQ(directoryListing(dir.path()), std::vector<std::string> { "quendle.ini" });
}

TEST(UnreadableFileTest, aFileWithoutReadPermissionReadsAsDefaultsAndIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    fs::permissions(
        dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_write);
    // Made before the switch: in a root run, the default expected below holds only if the file is
    // read at the call and not in the constructor.
    IniFile ini(path);
    {
        AsOrdinaryUser user;
        EXPECT_EQ(ini.readString("Font", "Font Name", "default"), "default");
        // A normal user owns this directory and could replace the file, so the refusal has to come
        // from the failed read.
        expectWriteError(ini, "Fixedsys");
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(path), oldSettings);
}

class PermissionsTest : public testing::TestWithParam<mode_t>
{
};

TEST_P(PermissionsTest, survivesAWrite)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
    IniFile ini(path);
    ini.writeString("Font", "Font Name", "Fixedsys");
    EXPECT_EQ(modeOf(path), GetParam());
    EXPECT_EQ(ini.readString("Font", "Font Name", ""), "Fixedsys");
}

// 0400 shows that the file's own write bit doesn't matter, since a rename needs only the
// directory's. 0664 needs the mode set outright: a usual umask of 022 would cut a new file down to
// 0644.
INSTANTIATE_TEST_SUITE_P(
    Table, PermissionsTest, testing::Values(0640, 0600, 0644, 0664, 0604, 0400));

class NewFileModeTest : public testing::TestWithParam<std::pair<mode_t, mode_t>>
{
};

TEST_P(NewFileModeTest, followsTheUmask)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    // The umask belongs to the whole process, so it is put back straight after the write.
    const mode_t saved = ::umask(GetParam().first);
    IniFile(path).writeString("S", "k", "v");
    ::umask(saved);
    EXPECT_EQ(modeOf(path), GetParam().second);
}

// Each pair is the umask and 0666 without its bits: 0666 & ~027 is 0640. A temporary file left at
// 0600 would pass only the 077 row.
INSTANTIATE_TEST_SUITE_P(Table, NewFileModeTest,
    testing::Values(std::pair<mode_t, mode_t> { 022, 0644 },
        std::pair<mode_t, mode_t> { 027, 0640 }, std::pair<mode_t, mode_t> { 077, 0600 },
        std::pair<mode_t, mode_t> { 002, 0664 }));

TEST(AtomicWriteTest, keepsTheOwnerWherePrivilegesAllow)
{
    if (!isRoot())
        GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    // chown takes bare numbers, so no such account need exist; two different ones tell owner from
    // group.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    IniFile(path).writeString("Font", "Font Name", "Fixedsys");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
}

TEST(AtomicWriteTest, replacesRatherThanOverwrites)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, oldSettings);
    // A reader that opened the file before the write goes on seeing the old file whole.
    std::ifstream reader(path, std::ios::binary);
    // Nothing has been read through reader yet, so its first bytes come after this write;
    // truncating in place would show the new text.
    IniFile(path).writeString("Font", "Font Name", std::string(100000, 'N'));
    const std::string seen { std::istreambuf_iterator<char>(reader),
        std::istreambuf_iterator<char>() };
    EXPECT_EQ(seen, oldSettings);
    EXPECT_EQ(directoryListing(dir.path()), std::vector<std::string> { "quendle.ini" });
}

TEST(AtomicWriteTest, followsALinkAndKeepsIt)
{
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string target = dir.file("real/settings.ini");
    const std::string link = dir.file("quendle.ini");
    putFile(target, oldSettings);
    // The relative target resolves against the link's own directory, not the working directory.
    fs::create_symlink("real/settings.ini", link);
    IniFile(link).writeString("Other", "x", "2");
    // A rename onto the link's path would have put a plain file here.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fileText(target), "; kept\n[Font]\nFont Name=Courier New\n[Other]\nx=2\n");
    EXPECT_EQ(directoryListing(dir.path() / "real"), std::vector<std::string> { "settings.ini" });
}

#endif // _WIN32

} // namespace
} // namespace tarnelle::settings
