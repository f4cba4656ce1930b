// Files the program never wrote: binary garbage, NUL bytes, enormous lines, lines without "=".
// Reading them must give defaults, and a write must add its key while keeping every old byte.
#include "settings/IniFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace tarnelle::settings {
namespace {

using testing_support::fileText;
using testing_support::putFile;
using testing_support::TempDir;
using testing_support::withNativeLineEnds;

std::string allBytes()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

struct GarbageCase
{
    const char *name;
    std::string contents;
    std::string appended; // what writing [Zz] k=v adds at the end
};

void PrintTo(const GarbageCase &c, std::ostream *os)
{
    *os << c.name;
}

class GarbageFileTest : public testing::TestWithParam<GarbageCase>
{
};

TEST_P(GarbageFileTest, readsDefaultsAndSurvivesAWrite)
{
    const GarbageCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, c.contents);
    IniFile ini(path);
    EXPECT_EQ(ini.readString("Zz", "k", "default"), "default");
    // In the noEqualsAnywhere row the file does have "Left 5" under [Options], but without "=" it
    // is no key, so the default still comes back.
    EXPECT_EQ(ini.readInteger("Options", "Left", 100), 100);
    ini.writeString("Zz", "k", "v");
    // A file with line ends of its own must get exactly the text in its row, on any platform. One
    // without, such as nulBytesOnly, gets the platform's line ends.
    const bool ownLineEnds = c.contents.find_first_of("\r\n") != std::string::npos;
    EXPECT_EQ(
        fileText(path), c.contents + (ownLineEnds ? c.appended : withNativeLineEnds(c.appended)));
    EXPECT_EQ(ini.readString("Zz", "k", "default"), "v");
}

// The added text begins with a line end only where the contents don't finish with one, as in
// everyByte, whose last byte is 255. The added lines take the first kind of line end in the file:
// "\r" in lineEndsOnly, "\n" in nulsInNames. There "[Zz\0]" is not the section Zz, so a new one is
// added.
INSTANTIATE_TEST_SUITE_P(Table, GarbageFileTest,
    testing::Values(GarbageCase { "everyByte", allBytes() + allBytes(), "\n[Zz]\nk=v\n" },
        GarbageCase { "nulBytesOnly", std::string(4096, '\0'), "\n[Zz]\nk=v\n" },
        GarbageCase { "nulsInNames", std::string("[Zz\0]\nk\0=1\r\n", 12), "[Zz]\nk=v\n" },
        GarbageCase {
            "megabyteLineWithoutEquals", std::string(3 << 20, 'x') + "\r\n", "[Zz]\r\nk=v\r\n" },
        GarbageCase { "megabyteLineWithEquals", "[Options]\n" + std::string(3 << 20, '=') + "\n",
            "[Zz]\nk=v\n" },
        GarbageCase {
            "megabyteSectionName", "[" + std::string(2 << 20, 'Z') + "]\nk=1\n", "[Zz]\nk=v\n" },
        GarbageCase { "noEqualsAnywhere", "[Options]\nLeft 5\nTop\n\n", "[Zz]\nk=v\n" },
        GarbageCase { "bracketsEverywhere", "[[[]]]\n]]][[[\n[\n]\n[=]\n", "[Zz]\nk=v\n" },
        GarbageCase { "lineEndsOnly", "\r\r\n\n\r", "[Zz]\rk=v\r" },
        GarbageCase { "equalsOnly", "=\n==\n= =\n", "[Zz]\nk=v\n" }));

// Files built from the characters that matter to the layout, at random but always the same: a
// write must make its own key read back and change no other key's reading.
TEST(RandomFileTest, aWriteChangesOnlyItsOwnKey)
{
    // The NUL piece needs its explicit length; built from the plain literal, the view would be
    // empty.
    static constexpr std::array<std::string_view, 16> pieces { "[", "]", "=", "\r", "\n", "\r\n",
        ";", "#", " ", "\t", "a", "A", "b", "k", "zz", std::string_view("\0", 1) };
    // No two probes name the same key, even with case ignored, so a write to one may never alter
    // another.
    const std::array<std::pair<const char *, const char *>, 6> probes { { { "a", "a" },
        { "a", "b" }, { "A", "k" }, { "b", "k" }, { "zz", "a" }, { "", "k" } } };

    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    IniFile ini(path);
    // The fixed seed repeats the same files in each run. The distributions may give other values
    // with another standard library, so a failure prints the file's contents.
    std::mt19937 random(20240517);
    for (int round = 0; round < 150; ++round) {
        std::string contents;
        const int length = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < length; ++i)
            contents.append(
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)]);
        putFile(path, contents);

        // The upper bound is size() - 2, which leaves out the last probe: the one with the empty
        // section name is read but never written.
        const auto &target
            = probes[std::uniform_int_distribution<std::size_t>(0, probes.size() - 2)(random)];
        std::array<std::string, probes.size()> before;
        for (std::size_t i = 0; i < probes.size(); ++i)
            before[i] = ini.readString(probes[i].first, probes[i].second, "<none>");

        ini.writeString(target.first, target.second, "written");
        for (std::size_t i = 0; i < probes.size(); ++i) {
            // The pairs hold pointers, so this compares addresses and not text. It works because
            // target refers to an element of probes itself.
            const bool isTarget = probes[i] == target;
            EXPECT_EQ(ini.readString(probes[i].first, probes[i].second, "<none>"),
                isTarget ? "written" : before[i])
                << "round " << round << ", probe [" << probes[i].first << "]" << probes[i].second
                << ", file " << testing::PrintToString(contents);
        }
    }
}

} // namespace
} // namespace tarnelle::settings
