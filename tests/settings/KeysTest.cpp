/*
 * Pins the table of settings keys: its order, its grouping into sections, its defaults and their
 * agreement with the print layer. The tests walk keys::all and visit each variant, by sectionOf
 * and nameOf for its identity and by Overloaded lambdas where the value's type matters. Those that
 * need a settings file name one in a TempDir of their own, so no test depends on another having
 * run.
 */
#include "settings/Keys.h"
#include "print/Bands.h"
#include "print/Form.h"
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

// Inherits the call operators of several lambdas and joins them into one overload set, so that
// std::visit picks the lambda by key type. A key type that no lambda accepts fails to compile
// instead of being passed over.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// C++20 deduces this for aggregates by itself; clang 14, which clang-tidy runs on, does not yet.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The generic lambda needs a section member in each key type, and of one type throughout, because
// std::visit requires the same result type for every alternative.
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
    // Each key goes to the writer for its own value type, so the file gets the typed default in
    // the form IniFile gives it.
    std::visit(Overloaded {
                   [&](const FlagKey &k) { ini.writeBool(k, k.defaultValue); },
                   [&](const IntegerKey &k) { ini.writeInteger(k, k.defaultValue); },
                   [&](const TextKey &k) {
                       // The one text key that is not written with its default. directoryPart
                       // turns "/reports/monthly.txt" into "/reports/", the same text the golden
                       // file gets in place of its placeholder. The test is by name alone, without
                       // the section.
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
    // The keys are written in the order of keys::all, so the comparison with the golden file
    // checks the order in the file as well as the values.
    for (const AnyKey &key : keys::all)
        writeDefaultState(ini, key);
    const char *golden = std::getenv("TARNELLE_GOLDEN");
    // Must stop the test here: building a std::string from a null pointer below would be undefined
    // behaviour.
    ASSERT_NE(golden, nullptr) << "ctest sets TARNELLE_GOLDEN";
    std::string expected = fileText(std::string(golden) + "/quendle-defaults.ini");
    // The 6 is the length of "@PATH@". If the golden file lacks the placeholder, find returns npos
    // and replace throws std::out_of_range, which fails the test.
    expected.replace(expected.find("@PATH@"), 6, "/reports/");
    EXPECT_EQ(fileText(path), withNativeLineEnds(expected));
}

TEST(KeysTest, everyKeyIsListedOnceAndItsSectionIsContiguous)
{
    std::set<std::pair<std::string_view, std::string_view>> seen;
    std::set<std::string_view> finishedSections;
    // Starts empty, so the first key already counts as a change of section and puts the empty name
    // among the finished ones. That is harmless as long as no key has an empty section.
    std::string_view current;
    for (const AnyKey &key : keys::all) {
        EXPECT_TRUE(seen.insert({ sectionOf(key), nameOf(key) }).second) << nameOf(key);
        // A section is finished once a key of another section follows it. With Options, Position,
        // Options, the third key would find Options in the set and fail.
        if (sectionOf(key) != current) {
            EXPECT_FALSE(finishedSections.count(sectionOf(key))) << sectionOf(key);
            finishedSections.insert(current);
            current = sectionOf(key);
        }
    }
    // A key added to the table needs this count raised, and a row in the order table of the next
    // test.
    EXPECT_EQ(seen.size(), 29u);
    EXPECT_EQ(keys::DefaultOrientation.defaultValue, keys::Portrait);
}

// Files written by earlier versions read the same: the first twelve keys keep their place and
// order, the page set-up's later keys follow its first seven, and the report format's section
// comes last, the bands after the form.
TEST(KeysTest, laterKeysComeAfterTheEarlierOnes)
{
    const std::pair<std::string_view, std::string_view> order[]
        = { { "Options", "Show Fixed Pitch Only" }, { "Options", "Use Mainframe Control Codes" },
              { "Options", "Print Line Numbers" }, { "Options", "Default Orientation" },
              { "Position", "Left" }, { "Position", "Top" }, { "Position", "Height" },
              { "Position", "Width" }, { "Font", "Font Name" }, { "Font", "Font Size" },
              { "Font", "Font Style" }, { "Path", "Path Name" }, { "Page Setup", "Fit" },
              { "Page Setup", "Header Left" }, { "Page Setup", "Header Centre" },
              { "Page Setup", "Header Right" }, { "Page Setup", "Footer Left" },
              { "Page Setup", "Footer Centre" }, { "Page Setup", "Footer Right" },
              { "Page Setup", "Paper Size" }, { "Page Setup", "Left Margin" },
              { "Page Setup", "Top Margin" }, { "Page Setup", "Right Margin" },
              { "Page Setup", "Bottom Margin" }, { "Report Format", "Form Lines" },
              { "Report Format", "Channels" }, { "Report Format", "Bands" },
              { "Report Format", "Band Lines" }, { "Report Format", "Show Bands in View" } };
    // Stops before the loop if the sizes differ, since a longer keys::all would index past the end
    // of order.
    ASSERT_EQ(std::size(order), keys::all.size());
    for (std::size_t i = 0; i < keys::all.size(); ++i) {
        EXPECT_EQ(sectionOf(keys::all[i]), order[i].first) << i;
        EXPECT_EQ(nameOf(keys::all[i]), order[i].second) << i;
    }
    // The recent formats need a section name of their own, or their entries would mix with the
    // report format's keys.
    EXPECT_NE(keys::RecentFormatsSection, "Report Format");
}

// The report format's defaults are the form a host printer loads unless told otherwise, and the
// names the settings file takes for the carriage control.
TEST(KeysTest, theReportFormatDefaultsAreTheStandardForm)
{
    EXPECT_EQ(keys::FormLines.defaultValue, print::Form::standard().lines);
    EXPECT_EQ(keys::FormLinesMin, print::Form::kMinLines);
    EXPECT_EQ(keys::FormLinesMax, print::Form::kMaxLines);
    EXPECT_EQ(keys::Channels.defaultValue, print::formatChannels(print::Form::standard()));
    // The channels are parsed together with the default line count, and the result is compared
    // with the whole standard form, so the two defaults must fit each other and not just be valid
    // singly.
    const auto parsed
        = print::parseChannels(keys::Channels.defaultValue, keys::FormLines.defaultValue);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, print::Form::standard());
}

// The settings file names the tints as the print layer does, and a band's lines default to the
// half inch of a 6-lpi greenbar form, within the range a job takes.
TEST(KeysTest, theBandsKeysNameWhatAJobPrints)
{
    const std::pair<std::string_view, print::BandTint> names[] = {
        { keys::BandsNone, print::BandTint::None },
        { keys::BandsGreen, print::BandTint::Green },
        { keys::BandsBlue, print::BandTint::Blue },
        { keys::BandsGrey, print::BandTint::Grey },
    };
    // Checked in both directions, so a name the settings file can hold and the tint it selects
    // stay a matching pair.
    for (const auto &[name, tint] : names) {
        EXPECT_EQ(print::bandTintName(tint), name);
        EXPECT_EQ(print::bandTintFromName(name), tint);
    }
    EXPECT_EQ(keys::Bands.defaultValue, keys::BandsNone);
    EXPECT_EQ(keys::BandLines.defaultValue, print::Bands {}.lines);
    EXPECT_EQ(keys::BandLinesMin, print::kFewestBandLines);
    EXPECT_EQ(keys::BandLinesMax, print::kMostBandLines);
    EXPECT_FALSE(keys::ShowBandsInView.defaultValue);
}

TEST(KeysTest, aMissingFileGivesEveryDefault)
{
    TempDir dir;
    // Only names a file in the new folder and creates none. The object is const, so this test can
    // call nothing but const reads.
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
    // Its section already exists through ShowFixedPitchOnly, so this covers a key missing from a
    // section that is present. Top, below, is the same case for integers, and PathName the case of
    // a section never written.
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
