/*
 * Checks how a path is cut after its last separator and how the place of quendle.ini follows from
 * the program's path. directoryPart is tested under both sets of rules on any platform, because
 * the rules are an argument. settingsFilePath is tested in two forms: with the program alone, and
 * with a SettingsPlace that tells what was found on the machine. As these facts are passed in, the
 * tests need no real folders or environment variables.
 */
#include "settings/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnelle::settings {
namespace {

struct PathCase
{
    PathRules rules;
    std::string path;
    std::string directory;
};

// The rules are printed first because the same path occurs under both: "C:\REPORTS\a.txt" gives an
// empty directory under POSIX and "C:\REPORTS\" under Windows.
void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << (c.rules == PathRules::Windows ? "Windows " : "POSIX ") << '"' << c.path << '"';
}

class DirectoryPartTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(DirectoryPartTest, endsAfterTheLastSeparator)
{
    EXPECT_EQ(directoryPart(GetParam().path, GetParam().rules), GetParam().directory);
}

// The separator stays in the result, so "/a.txt" gives "/" and a file name can be appended
// directly. Under POSIX only "/" separates, and a backslash or colon is part of a name. Under
// Windows both slashes count, and so does the drive's colon: "C:a.txt" gives "C:", which is not
// the same folder as "C:\".
INSTANTIATE_TEST_SUITE_P(Table, DirectoryPartTest,
    testing::Values(PathCase { PathRules::Posix, "/reports/a.txt", "/reports/" },
        PathCase { PathRules::Posix, "/reports/", "/reports/" },
        PathCase { PathRules::Posix, "/a.txt", "/" }, PathCase { PathRules::Posix, "a.txt", "" },
        PathCase { PathRules::Posix, "", "" }, PathCase { PathRules::Posix, "/", "/" },
        PathCase { PathRules::Posix, "rel/dir/a.txt", "rel/dir/" },
        PathCase { PathRules::Posix, "/home/x/C:\\REPORTS\\a.txt", "/home/x/" },
        PathCase { PathRules::Posix, "C:\\REPORTS\\a.txt", "" },
        PathCase { PathRules::Windows, "C:\\REPORTS\\a.txt", "C:\\REPORTS\\" },
        PathCase { PathRules::Windows, "C:a.txt", "C:" },
        PathCase { PathRules::Windows, "C:\\a.txt", "C:\\" },
        PathCase { PathRules::Windows, "C:/reports/a.txt", "C:/reports/" },
        PathCase { PathRules::Windows, "C:\\reports/sub\\a.txt", "C:\\reports/sub\\" },
        PathCase { PathRules::Windows, "\\\\server\\share\\a.txt", "\\\\server\\share\\" },
        PathCase { PathRules::Windows, "a.txt", "" }, PathCase { PathRules::Windows, "", "" }));

struct ProgramCase
{
    std::string program;
    std::string settingsFile;
};

class SettingsFilePathTest : public testing::TestWithParam<ProgramCase>
{
};

TEST_P(SettingsFilePathTest, liesBesideTheProgram)
{
    EXPECT_EQ(settingsFilePath(GetParam().program), GetParam().settingsFile);
}

// The program's name is replaced and its directory kept. A bare "tarnelle" has no directory, so
// the result is the bare file name, relative to the current folder.
INSTANTIATE_TEST_SUITE_P(Table, SettingsFilePathTest,
    testing::Values(ProgramCase { "/opt/tarnelle/bin/tarnelle", "/opt/tarnelle/bin/quendle.ini" },
        ProgramCase { "/tarnelle", "/quendle.ini" }, ProgramCase { "tarnelle", "quendle.ini" }));
#ifdef _WIN32
// Built on Windows only, since this call takes no PathRules and backslashes separate only there.
// The prefix has to differ from Table, because both tables belong to one suite.
INSTANTIATE_TEST_SUITE_P(Windows, SettingsFilePathTest,
    testing::Values(ProgramCase { "C:\\Tarnelle\\tarnelle.exe", "C:\\Tarnelle\\quendle.ini" },
        ProgramCase { "C:tarnelle.exe", "C:quendle.ini" }));
#endif

struct PlaceCase
{
    const char *what;
    // The rows fill it in this order: the file is already beside the program, that folder is
    // writable, the configuration folder, the home folder.
    SettingsPlace place;
    std::string settingsFile;
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.what;
}

class SettingsPlaceTest : public testing::TestWithParam<PlaceCase>
{
};

#ifdef _WIN32
const std::string installedProgram = "C:\\Program Files\\Tarnelle\\tarnelle.exe";
#else
// The rows where the program's own folder wins spell out this directory, so the two must be
// changed together.
const std::string installedProgram = "/usr/local/bin/tarnelle";
#endif

// Either an existing file or a writable folder is enough to stay beside the program. Otherwise the
// configuration folder is used if its path is absolute. With no usable folder the result is beside
// the program again, even though that folder is read-only.
TEST_P(SettingsPlaceTest, besideTheProgramWhenItCanBeElseInTheUsersConfiguration)
{
    EXPECT_EQ(settingsFilePath(installedProgram, GetParam().place), GetParam().settingsFile);
}

#ifdef _WIN32
// %APPDATA% is the configuration folder; there is no fallback to a home folder.
INSTANTIATE_TEST_SUITE_P(Table, SettingsPlaceTest,
    testing::Values(PlaceCase { "file there, folder read-only", { true, false, "C:\\AppData", "" },
                        "C:\\Program Files\\Tarnelle\\quendle.ini" },
        PlaceCase { "no file, folder writable", { false, true, "C:\\AppData", "" },
            "C:\\Program Files\\Tarnelle\\quendle.ini" },
        PlaceCase { "no file, read-only, APPDATA set",
            { false, false, "C:\\Users\\u\\AppData\\Roaming", "" },
            "C:\\Users\\u\\AppData\\Roaming\\tarnelle\\quendle.ini" },
        PlaceCase { "APPDATA with a final backslash", { false, false, "D:\\Profile\\", "" },
            "D:\\Profile\\tarnelle\\quendle.ini" },
        PlaceCase { "APPDATA with slashes", { false, false, "D:/Profile/", "" },
            "D:/Profile/tarnelle\\quendle.ini" },
        PlaceCase { "APPDATA on a share", { false, false, "\\\\server\\u", "" },
            "\\\\server\\u\\tarnelle\\quendle.ini" },
        PlaceCase { "APPDATA relative to a drive, so ignored", { false, false, "C:AppData", "" },
            "C:\\Program Files\\Tarnelle\\quendle.ini" },
        PlaceCase { "APPDATA relative, so ignored", { false, false, "AppData", "" },
            "C:\\Program Files\\Tarnelle\\quendle.ini" },
        PlaceCase { "neither known", { false, false, "", "" },
            "C:\\Program Files\\Tarnelle\\quendle.ini" }));
#else
// Here the home folder is a second choice, reached through ".config". With "cfg" and "/home/u/"
// the relative "cfg" is dropped and home gives "/home/u/.config/tarnelle/quendle.ini". A final
// slash is not doubled, and a home of "/" gives "/.config", not "//.config".
INSTANTIATE_TEST_SUITE_P(Table, SettingsPlaceTest,
    testing::Values(PlaceCase { "file there, folder writable", { true, true, "/x/cfg", "/home/u" },
                        "/usr/local/bin/quendle.ini" },
        PlaceCase { "file there, folder read-only", { true, false, "/x/cfg", "/home/u" },
            "/usr/local/bin/quendle.ini" },
        PlaceCase { "no file, folder writable", { false, true, "/x/cfg", "/home/u" },
            "/usr/local/bin/quendle.ini" },
        PlaceCase { "no file, read-only, XDG_CONFIG_HOME set",
            { false, false, "/x/cfg", "/home/u" }, "/x/cfg/tarnelle/quendle.ini" },
        PlaceCase { "XDG_CONFIG_HOME with a final slash", { false, false, "/x/cfg/", "/home/u" },
            "/x/cfg/tarnelle/quendle.ini" },
        PlaceCase { "XDG_CONFIG_HOME not set", { false, false, "", "/home/u" },
            "/home/u/.config/tarnelle/quendle.ini" },
        PlaceCase { "XDG_CONFIG_HOME relative, so ignored", { false, false, "cfg", "/home/u/" },
            "/home/u/.config/tarnelle/quendle.ini" },
        PlaceCase {
            "home is the root", { false, false, "", "/" }, "/.config/tarnelle/quendle.ini" },
        PlaceCase { "neither known", { false, false, "", "" }, "/usr/local/bin/quendle.ini" },
        PlaceCase { "home relative, so unknown", { false, false, "", "home" },
            "/usr/local/bin/quendle.ini" }));
#endif

} // namespace
} // namespace tarnelle::settings
