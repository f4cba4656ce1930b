/*
 * Covers the list of recently used formats at three levels: the text of one entry, the rules of
 * the list in memory, and its section in the settings file. remember puts an entry at the front,
 * write stores the list as numbered File keys, and read builds a list from them again. The path
 * identifies an entry, both for find and when the same file is remembered twice. Tests that need a
 * file use a TempDir of their own.
 */
#include "settings/RecentFormats.h"
#include "TempDir.h"
#include "settings/IniFile.h"
#include "settings/Keys.h"

#include <gtest/gtest.h>

using namespace tarnelle::settings;
using tarnelle::settings::testing_support::fileText;
using tarnelle::settings::testing_support::putFile;
using tarnelle::settings::testing_support::TempDir;
using tarnelle::settings::testing_support::withNativeLineEnds;

namespace {

// Different numbers give different paths, so the entries never replace one another in the list:
// entry(2) holds "fb:2" and "/reports/r2.dat".
RecentFormat entry(int n)
{
    return { "ibm037", "fb:" + std::to_string(n), "/reports/r" + std::to_string(n) + ".dat" };
}

TEST(RecentFormats, EntriesReadBackWhateverThePathHolds)
{
    const TempDir dir;
    IniFile ini(dir.file("quendle.ini"));
    RecentFormats recent;
    // The path contains both "|", which separates the parts of an entry, and "=", which separates
    // key from value in the file. Only the first "=" of the line and the first bars may be taken
    // as separators.
    const RecentFormat odd { "ibm1047", "vb", "/a|b=c/x|y.dat" };
    const RecentFormat spaces { "auto", "lines", "/my reports/q 1.txt" };
    recent.remember(odd);
    recent.remember(spaces);
    recent.write(ini);
    EXPECT_EQ(fileText(dir.file("quendle.ini")),
        withNativeLineEnds("[Recent Formats]\nFile1=auto|lines|/my reports/q 1.txt\n"
                           "File2=ibm1047|vb|/a|b=c/x|y.dat\n"));

    const RecentFormats back = RecentFormats::read(ini);
    EXPECT_EQ(back.entries(), (std::vector<RecentFormat> { spaces, odd }));
    EXPECT_EQ(back.find("/a|b=c/x|y.dat"), odd);
    // find compares the whole path, so a beginning of it that ends at a bar finds nothing.
    EXPECT_EQ(back.find("/a|b=c/x"), std::nullopt);
}

// An entry's text and back: entries of earlier versions (no carriage control, no form) read as
// they did, paths with "|" included; new ones carry both, and text that is neither reads as
// nothing.
TEST(RecentFormats, EntryTextsOfEveryVersionReadBack)
{
    // The third and fourth parts are taken as control and form only if both read as such. In
    // "ibm037|vb|asa|66|/r/a" the "66" lacks its ";" and is no form, so the path is "asa|66|/r/a".
    // In "ibm037|fb:133|asa|66;1:1|" both are recognised, which leaves an empty path and so no
    // entry.
    const struct
    {
        const char *text;
        std::optional<RecentFormat> entry;
    } cases[] = {
        { "ibm037|fb:133|/r/a.dat", RecentFormat { "ibm037", "fb:133", "/r/a.dat" } },
        { "ibm037|fb:133|/r/a|b|c.dat", RecentFormat { "ibm037", "fb:133", "/r/a|b|c.dat" } },
        { "ibm037|fb:133|asa|/r/x", RecentFormat { "ibm037", "fb:133", "asa|/r/x" } },
        { "auto|auto|asa|66;1:1,2:7|/r/a.dat",
            RecentFormat { "auto", "auto", "/r/a.dat", "asa", "66;1:1,2:7" } },
        { "ibm500|vb|Machine|88;|/r/a|b=c.dat",
            RecentFormat { "ibm500", "vb", "/r/a|b=c.dat", "Machine", "88;" } },
        { "utf-8|lines|basic|60;1:1|/r/|x|",
            RecentFormat { "utf-8", "lines", "/r/|x|", "basic", "60;1:1" } },
        // Not a control and a form: all after the records is the path.
        { "ibm037|vb|mainframe|66;1:1|/r/a",
            RecentFormat { "ibm037", "vb", "mainframe|66;1:1|/r/a" } },
        { "ibm037|vb|asa|sixty;1:1|/r/a", RecentFormat { "ibm037", "vb", "asa|sixty;1:1|/r/a" } },
        { "ibm037|vb|asa|66|/r/a", RecentFormat { "ibm037", "vb", "asa|66|/r/a" } },
        { "", std::nullopt },
        { "garbage", std::nullopt },
        { "ibm037|/r/one-bar", std::nullopt },
        { "||/r/empty", std::nullopt },
        { "ibm037|fb:133|", std::nullopt },
        { "ibm037|fb:133|asa|66;1:1|", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(entryFromText(c.text), c.entry);
        // Only texts that give an entry can make the round trip; an empty optional must not be
        // dereferenced.
        if (c.entry) {
            EXPECT_EQ(entryFromText(entryText(*c.entry)), c.entry);
        }
    }
}

TEST(RecentFormats, NewestFirstAndTheOldestDropsOut)
{
    RecentFormats recent;
    // With a limit of 50 this remembers 1 to 52, which leaves 52 at the front and 3 at the back,
    // with 1 and 2 dropped.
    for (int n = 1; n <= keys::RecentFormatsCount + 2; ++n)
        recent.remember(entry(n));
    ASSERT_EQ(recent.entries().size(), std::size_t(keys::RecentFormatsCount));
    EXPECT_EQ(recent.entries().front(), entry(keys::RecentFormatsCount + 2));
    EXPECT_EQ(recent.entries().back(), entry(3));
    EXPECT_EQ(recent.find(entry(2).path), std::nullopt);

    // Chosen again: to the top with its new choice, once, and nothing else drops out.
    RecentFormat again = entry(10);
    // The path stays that of entry(10), so remembering it moves and updates the existing entry.
    // The size is unchanged and entry(3) keeps the last place.
    again.records = "vb";
    recent.remember(again);
    ASSERT_EQ(recent.entries().size(), std::size_t(keys::RecentFormatsCount));
    EXPECT_EQ(recent.entries().front(), again);
    EXPECT_EQ(recent.entries().back(), entry(3));
    EXPECT_EQ(recent.find(again.path), again);

    const TempDir dir;
    IniFile ini(dir.file("quendle.ini"));
    recent.write(ini);
    // The numbering starts at 1, so the oldest entry is under the key numbered with the limit. A
    // change of RecentFormatsCount needs this literal changed too.
    EXPECT_EQ(
        ini.readString(keys::RecentFormatsSection, "File50", ""), "ibm037|fb:3|/reports/r3.dat");
    EXPECT_EQ(RecentFormats::read(ini).entries(), recent.entries());
}

TEST(RecentFormats, EntriesThatCannotBeReadAreSkipped)
{
    const TempDir dir;
    // The section name is matched whatever its case. File6 is absent, yet File7 is still read, so
    // a gap doesn't end the list. File5 repeats the path of File1, and the earlier, newer entry
    // wins.
    putFile(dir.file("quendle.ini"),
        "[recent formats]\n"
        "File1=ibm037|fb:133|/r/a.dat\n"
        "File2=no bars\n"
        "File3=ibm037|/r/one-bar\n"
        "File4=||/r/empty-parts\n"
        "File5=auto|lines|/r/a.dat\n" // a path met before
        "File51=auto|vb|/r/past-the-limit\n"
        "File7=ibm500|vb|/r/b.dat\n");
    const RecentFormats recent = RecentFormats::read(IniFile(dir.file("quendle.ini")));
    EXPECT_EQ(recent.entries(),
        (std::vector<RecentFormat> {
            { "ibm037", "fb:133", "/r/a.dat" }, { "ibm500", "vb", "/r/b.dat" } }));
}

// The section comes after the keys of the settings file, which keep their place and order.
TEST(RecentFormats, TheSectionFollowsTheOtherKeys)
{
    const TempDir dir;
    IniFile ini(dir.file("quendle.ini"));
    for (const AnyKey &key : keys::all) {
        std::visit(
            [&ini](const auto &k) {
                using Key = std::decay_t<decltype(k)>;
                // The branches must be if constexpr: the lambda is instantiated for each key type,
                // and a plain if would have to compile every writer with every key.
                if constexpr (std::is_same_v<Key, FlagKey>)
                    ini.writeBool(k, k.defaultValue);
                else if constexpr (std::is_same_v<Key, TextKey>)
                    ini.writeString(k, k.defaultValue);
                else
                    ini.writeInteger(k, k.defaultValue);
            },
            key);
    }
    const std::string before = fileText(dir.file("quendle.ini"));
    RecentFormats recent;
    recent.remember(entry(1));
    recent.write(ini);
    // Comparing the whole file with the earlier text plus the new section shows that no byte
    // before it changed.
    EXPECT_EQ(fileText(dir.file("quendle.ini")),
        before + withNativeLineEnds("[Recent Formats]\nFile1=ibm037|fb:1|/reports/r1.dat\n"));
}

} // namespace
