#include "settings/Keys.h"
#include "settings/IniFile.h"
#include "settings/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <iterator>
#include <set>
#include <string>
#include <variant>

namespace tarnelle::settings {
namespace {

using testing_support::fileText;
using testing_support::TempDir;
using testing_support::withNativeLineEnds;

template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// C++20 deduces this for aggregates by itself; clang 14, which clang-tidy runs on, does not yet.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

std::string_view sectionOf(const AnyKey &key)
{
    return std::visit([](const auto &k) { return k.section; }, key);
}

std::string_view nameOf(const AnyKey &key)
{
    return std::visit([](const auto &k) { return k.name; }, key);
}

// What a close with the default state writes, after a file from /reports/ was opened.
void writeDefaultState(IniFile &ini, const AnyKey &key)
{
    std::visit(Overloaded {
                   [&](const FlagKey &k) { ini.writeBool(k, k.defaultValue); },
                   [&](const IntegerKey &k) { ini.writeInteger(k, k.defaultValue); },
                   [&](const TextKey &k) {
                       if (nameOf(key) == keys::PathName.name)
                           ini.writeString(k, directoryPart("/reports/monthly.txt"));
                       else
                           ini.writeString(k, k.defaultValue);
                   },
               },
        key);
}

TEST(KeysTest, aFileWrittenFromNothingHoldsTheKeysInOrder)
{
    TempDir dir;
    const std::string path = dir.file(std::string(keys::FileName));
    IniFile ini(path);
    for (const AnyKey &key : keys::all)
        writeDefaultState(ini, key);
    const char *golden = std::getenv("TARNELLE_GOLDEN");
    ASSERT_NE(golden, nullptr) << "ctest sets TARNELLE_GOLDEN";
    std::string expected = fileText(std::string(golden) + "/quendle-defaults.ini");
    expected.replace(expected.find("@PATH@"), 6, "/reports/");
    EXPECT_EQ(fileText(path), withNativeLineEnds(expected));
}

TEST(KeysTest, everyKeyIsListedOnceAndItsSectionIsContiguous)
{
    std::set<std::pair<std::string_view, std::string_view>> seen;
    std::set<std::string_view> finishedSections;
    std::string_view current;
    for (const AnyKey &key : keys::all) {
        EXPECT_TRUE(seen.insert({ sectionOf(key), nameOf(key) }).second) << nameOf(key);
        if (sectionOf(key) != current) {
            EXPECT_FALSE(finishedSections.count(sectionOf(key))) << sectionOf(key);
            finishedSections.insert(current);
            current = sectionOf(key);
        }
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_EQ(keys::DefaultOrientation.defaultValue, keys::Portrait);
}

// Files written by earlier versions read the same: the first twelve keys keep their place and
// order, and the page set-up's later keys follow its first seven.
TEST(KeysTest, laterKeysComeAfterTheEarlierOnes)
{
    const std::string_view earlier[] = { "Show Fixed Pitch Only", "Use Mainframe Control Codes",
        "Print Line Numbers", "Default Orientation", "Left", "Top", "Height", "Width", "Font Name",
        "Font Size", "Font Style", "Path Name", "Fit Width", "Header Left", "Header Centre",
        "Header Right", "Footer Left", "Footer Centre", "Footer Right", "Paper Size", "Left Margin",
        "Top Margin", "Right Margin", "Bottom Margin" };
    ASSERT_EQ(std::size(earlier), keys::all.size());
    for (std::size_t i = 0; i < keys::all.size(); ++i)
        EXPECT_EQ(nameOf(keys::all[i]), earlier[i]) << i;
    for (std::size_t i = 12; i < keys::all.size(); ++i)
        EXPECT_EQ(sectionOf(keys::all[i]), "Page Setup") << nameOf(keys::all[i]);
}

TEST(KeysTest, aMissingFileGivesEveryDefault)
{
    TempDir dir;
    const IniFile ini(dir.file("quendle.ini"));
    for (const AnyKey &key : keys::all) {
        std::visit(Overloaded {
                       [&](const FlagKey &k) { EXPECT_EQ(ini.readBool(k), k.defaultValue); },
                       [&](const IntegerKey &k) { EXPECT_EQ(ini.readInteger(k), k.defaultValue); },
                       [&](const TextKey &k) { EXPECT_EQ(ini.readString(k), k.defaultValue); },
                   },
            key);
    }
}

TEST(KeysTest, valuesWrittenThroughTheKeysReadBack)
{
    TempDir dir;
    IniFile ini(dir.file("quendle.ini"));
    ini.writeBool(keys::ShowFixedPitchOnly, false);
    ini.writeBool(keys::PrintLineNumbers, true);
    ini.writeString(keys::DefaultOrientation, keys::Landscape);
    ini.writeInteger(keys::Left, -1200);
    ini.writeInteger(keys::FontSize, 11);
    ini.writeString(keys::FontName, "DejaVu Sans Mono");
    EXPECT_FALSE(ini.readBool(keys::ShowFixedPitchOnly));
    EXPECT_TRUE(ini.readBool(keys::UseMainframeControlCodes)); // not written: its default
    EXPECT_TRUE(ini.readBool(keys::PrintLineNumbers));
    EXPECT_EQ(ini.readString(keys::DefaultOrientation), keys::Landscape);
    EXPECT_EQ(ini.readInteger(keys::Left), -1200);
    EXPECT_EQ(ini.readInteger(keys::Top), 100);
    EXPECT_EQ(ini.readInteger(keys::FontSize), 11);
    EXPECT_EQ(ini.readString(keys::FontName), "DejaVu Sans Mono");
    EXPECT_EQ(ini.readString(keys::PathName), "");
}

} // namespace
} // namespace tarnelle::settings
