// The options value without a window: what a settings file reads as, and what it is written
// back as.
#include "ui/options/Options.h"
#include "settings/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

using namespace tarnelle;
using namespace tarnelle::ui;

namespace {

// Every key at its default, in the order a new file gets them.
const std::string kDefaults
    = "[Options]\n"
      "Show Fixed Pitch Only=1\n"
      "Use Mainframe Control Codes=1\n"
      "Print Line Numbers=0\n"
      "Default Orientation=Portrait\n"
      "[Position]\n"
      "Left=100\n"
      "Top=100\n"
      "Height=300\n"
      "Width=500\n"
      "[Font]\n"
      "Font Name=Courier New\n"
      "Font Size=8\n"
      "Font Style=Regular\n"
      "[Path]\n"
      "Path Name=\n"
      "[Page Setup]\n"
      "Fit=None\n"
      "Header Left=\n"
      "Header Centre=\n"
      "Header Right=\n"
      "Footer Left=\n"
      "Footer Centre=\n"
      "Footer Right=\n"
      "Paper Size=\n"
      "Left Margin=0\n"
      "Top Margin=0\n"
      "Right Margin=0\n"
      "Bottom Margin=0\n"
      "[Report Format]\n"
      "Form Lines=66\n"
      "Channels=1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63\n"
      "Bands=None\n"
      "Band Lines=3\n"
      "Show Bands in View=0\n";

// `text` with the value of `key` (in its first section that has it) replaced.
std::string withValue(std::string text, const std::string &key, const std::string &value)
{
    // The line end before the key and the '=' after it make the match whole: Left finds neither
    // Header Left nor Left Margin. A key on the very first line would not be found, but these
    // texts begin with a section name.
    const std::size_t at = text.find('\n' + key + '=');
    EXPECT_NE(at, std::string::npos) << key;
    // Past the line end, the key and the '=': for Left the value starts 1 + 4 + 1 = 6 characters
    // after the match.
    const std::size_t start = at + key.size() + 2;
    text.replace(start, text.find('\n', start) - start, value);
    return text;
}

std::string withValues(
    std::string text, std::initializer_list<std::pair<std::string, std::string>> values)
{
    for (const auto &[key, value] : values)
        text = withValue(text, key, value);
    return text;
}

// Each test gets a temporary directory of its own, and the options go through a real file there,
// so reading and writing are checked together with IniFile.
class OptionsFile : public ::testing::Test
{
protected:
    std::string path() const { return (dir.path() + QStringLiteral("/quendle.ini")).toStdString(); }

    // Binary here and in read(), so line ends are compared as they are. The stream is a temporary
    // that closes at the end of the statement, which leaves the file complete for the next reader.
    void write(const std::string &text) const { std::ofstream(path(), std::ios::binary) << text; }

    std::string read() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The file read into the value and the value written back into a file of its own.
    std::string roundTrip(const std::optional<std::string> &text, Options *read = nullptr)
    {
        // Without text nothing is written. That means no file only while none is left from an
        // earlier round trip, so a case without a file has to come first in its test.
        if (text)
            write(*text);
        const Options options = loadOptions(settings::IniFile(path()));
        if (read)
            *read = options;
        // The file that was read goes first, so the new one can hold only what the value carried
        // over, with its keys in the order of a new file.
        std::remove(path().c_str());
        settings::IniFile ini(path());
        saveOptions(ini, options);
        // This reads while ini still exists, so the entries must be on disk by the time
        // saveOptions returns. The parameter read hides the method, hence this->.
        return this->read();
    }

    QTemporaryDir dir;
};

TEST_F(OptionsFile, ReadsEveryKeyAndWritesItBackInItsPlace)
{
    struct Case
    {
        const char *what;
        std::optional<std::string> file; // nothing: no file at all
        std::string written;
    };
    // The first entry has encoding, records, control, form and path; the second is of the older
    // kind, without control and form. The path comes last and may hold a '|' itself: /r/old|b.txt
    // is one path.
    const std::string recent = "[Recent Formats]\n"
                               "File1=ibm037|fb:133|asa|60;1:1,12:55|/r/a.txt\n"
                               "File2=utf-8|lines|/r/old|b.txt\n";
    // Each value differs from its default, so a key that was not read or not written would show.
    // The four margins also differ from one another, which would show a swap.
    const std::string every = withValues(kDefaults,
        { { "Show Fixed Pitch Only", "0" }, { "Use Mainframe Control Codes", "0" },
            { "Print Line Numbers", "1" }, { "Default Orientation", "Landscape" }, { "Left", "7" },
            { "Top", "-20" }, { "Height", "900" }, { "Width", "1200" },
            { "Font Name", "DejaVu Sans Mono" }, { "Font Size", "11" },
            { "Font Style", "Bold Italic" }, { "Path Name", "/r/" }, { "Fit", "Page" },
            { "Header Left", "&f" }, { "Header Centre", "page &p of &P" }, { "Header Right", "&d" },
            { "Footer Left", "left" }, { "Footer Centre", "&&" }, { "Footer Right", "&t" },
            { "Paper Size", "Letter" }, { "Left Margin", "1000" }, { "Top Margin", "1100" },
            { "Right Margin", "1200" }, { "Bottom Margin", "1300" }, { "Form Lines", "88" },
            { "Channels", "1:1,12:80" }, { "Bands", "Green" }, { "Band Lines", "10" },
            { "Show Bands in View", "1" } });
    const Case cases[] = {
        { "no file gives every default", std::nullopt, kDefaults },
        { "an empty file too", std::string(), kDefaults },
        { "a partial file keeps its keys and fills in the rest",
            "[Options]\nPrint Line Numbers=1\n[Report Format]\nBand Lines=5\n",
            withValue(withValue(kDefaults, "Print Line Numbers", "1"), "Band Lines", "5") },
        { "every key set, with recent formats last", every + recent,
            every
                + "[Recent Formats]\n"
                  "File1=ibm037|fb:133|asa|60;1:1,12:55|/r/a.txt\n"
                  "File2=utf-8|lines|/r/old|b.txt\n" },
        { "only exact Portrait is portrait",
            withValue(kDefaults, "Default Orientation", "portrait"),
            withValue(kDefaults, "Default Orientation", "Landscape") },
        { "garbage numbers and names read as defaults",
            withValues(kDefaults,
                { { "Form Lines", "9" }, { "Channels", "13:1" }, { "Band Lines", "11" },
                    { "Bands", "Purple" }, { "Fit", "Sideways" }, { "Font Size", "huge" },
                    { "Show Fixed Pitch Only", "yes" } }),
            kDefaults },
        { "out-of-range form lines keep the default channels on 66",
            withValue(kDefaults, "Form Lines", "256"), kDefaults },
        { "the lines of the form and its channels go together",
            withValue(withValue(kDefaults, "Form Lines", "60"), "Channels", " 1:1 , 12:55"),
            withValue(withValue(kDefaults, "Form Lines", "60"), "Channels", "1:1,12:55") },
        { "a font name is cut at 31 characters",
            withValue(kDefaults, "Font Name", std::string(40, 'F')),
            withValue(kDefaults, "Font Name", std::string(31, 'F')) },
        { "an empty font name or a bad style keeps the default font",
            withValue(withValue(kDefaults, "Font Name", ""), "Font Style", "bold"), kDefaults },
        { "negative margins read as none",
            withValue(withValue(withValue(kDefaults, "Paper Size", "A5"), "Left Margin", "-5"),
                "Top Margin", "1250"),
            withValue(withValue(kDefaults, "Paper Size", "A5"), "Top Margin", "1250") },
        { "margins without a paper are not kept", withValue(kDefaults, "Left Margin", "500"),
            kDefaults },
        { "a file from before Fit: only Fit Width", "[Page Setup]\nFit Width=1\n",
            withValue(kDefaults, "Fit", "Width") },
        { "Fit wins over the old flag", "[Page Setup]\nFit=none\nFit Width=1\n", kDefaults },
        { "old three-field recent entries stay as they were",
            "[Recent Formats]\nFile1=ibm1047|vb|/r/x|y.txt\n",
            kDefaults + "[Recent Formats]\nFile1=ibm1047|vb|/r/x|y.txt\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roundTrip(c.file), c.written);
    }
}

TEST_F(OptionsFile, ReadsTheValuesAJobTakes)
{
    Options options;
    roundTrip(withValues(kDefaults,
                  { { "Font Style", "Bold" }, { "Bands", "gray" }, { "Form Lines", "40" },
                      { "Use Mainframe Control Codes", "0" } }),
        &options);
    EXPECT_FALSE(options.controlCodes);
    EXPECT_EQ(options.bands.tint, print::BandTint::Grey);
    EXPECT_TRUE(options.fontStyle.bold);
    EXPECT_FALSE(options.fontStyle.italic);
    EXPECT_EQ(options.defaultForm.lines, 40);
    // The channels past the end of a short form are not on it.
    EXPECT_TRUE(options.defaultForm.carries(37, 7));
    EXPECT_FALSE(options.defaultForm.defines(9));
    // The layout for files is no entry of its own here: it comes out as Auto on the form just
    // read, the one of 40 lines.
    EXPECT_EQ(options.fileLayout, (FileLayout { print::ControlChoice::Auto, options.defaultForm }));
}

// withOverride lays the choices given for one run over the saved options and returns the result as
// a new value. A choice that is not given keeps the saved one, so an empty override gives back an
// equal value.
TEST(Options, TheRunsChoicesPrintOverTheSavedOnesAndLeaveThemAsTheyWere)
{
    Options saved;
    saved.controlCodes = true;
    saved.fileLayout = { print::ControlChoice::Machine, print::Form::standard(60) };
    saved.bands.tint = print::BandTint::Blue;
    saved.bands.lines = 2;
    saved.fit = FitChoice::Width;
    const Options before = saved;

    EXPECT_EQ(withOverride(saved, {}), saved);
    // In order: control codes, carriage control, form lines, band tint and fit. BandTint::None is
    // a choice like the others and replaces Blue; the lines of a band are not given, so they stay
    // 2.
    const Options printed = withOverride(
        saved, { false, print::ControlChoice::Asa, 40, print::BandTint::None, FitChoice::Page });
    EXPECT_FALSE(printed.controlCodes);
    EXPECT_EQ(printed.fileLayout.control, print::ControlChoice::Asa);
    // Only the length changes: the channels stay on their lines.
    print::Form form = print::Form::standard(60);
    // Cut from the 60-line form, not made by standard(40), so the expected value has the channels
    // of the longer form.
    form.lines = 40;
    EXPECT_EQ(printed.fileLayout.form, form);
    EXPECT_EQ(printed.bands, (print::Bands { print::BandTint::None, 2 }));
    EXPECT_EQ(printed.fit, FitChoice::Page);
    EXPECT_EQ(saved, before);
}

TEST(Options, AFileRemembersItsFormatAndLayout)
{
    // The default form has 50 lines and the remembered one 70, so a result tells which of them was
    // used.
    const print::Form defaultForm = print::Form::standard(50);
    settings::RecentFormats recent;
    FileLayout layout { print::ControlChoice::Asa, print::Form::standard(70) };
    document::FormatChoice choice;
    // Each call fills in its own part of the same choice, first the encoding, then the records.
    ASSERT_TRUE(document::readEncodingChoice("ibm273", choice));
    ASSERT_TRUE(document::readRecordsChoice("fb:80", choice));
    recent.remember(recentFormat(choice, layout, "/r/a.txt"));
    EXPECT_EQ(recent.entries().front().control, "asa");

    EXPECT_EQ(rememberedChoice(recent, "/r/a.txt"), choice);
    EXPECT_EQ(rememberedLayout(recent, "/r/a.txt", defaultForm), layout);
    // Another file, an old entry and a broken form read as Auto on the default form.
    EXPECT_EQ(rememberedLayout(recent, "/r/b.txt", defaultForm),
        (FileLayout { print::ControlChoice::Auto, defaultForm }));
    recent.remember({ "auto", "auto", "/r/old.txt" });
    EXPECT_EQ(rememberedLayout(recent, "/r/old.txt", defaultForm),
        (FileLayout { print::ControlChoice::Auto, defaultForm }));
    // Control and form fall back separately: 300 lines make no valid form, so the default one
    // steps in, but Machine is still taken.
    recent.remember({ "auto", "auto", "/r/bad.txt", "Machine", "300;1:1" });
    EXPECT_EQ(rememberedLayout(recent, "/r/bad.txt", defaultForm),
        (FileLayout { print::ControlChoice::Machine, defaultForm }));
}

// A file opens as remembered, except for what the command line names; an unknown file opens
// as the command line says, the rest left to the program.
TEST(Options, AFileOpensAsRememberedUnderTheCommandLine)
{
    settings::RecentFormats recent;
    document::FormatChoice remembered;
    ASSERT_TRUE(document::readEncodingChoice("ibm273", remembered));
    ASSERT_TRUE(document::readRecordsChoice("fb:80", remembered));
    recent.remember(recentFormat(remembered, {}, "/r/a.txt"));
    // A partial choice holds only what the command line names: the records here, with the encoding
    // left unset. readRecordsChoice fills in a whole FormatChoice, so the records are taken over
    // from one.
    document::PartialChoice vb;
    document::FormatChoice variable;
    ASSERT_TRUE(document::readRecordsChoice("vb", variable));
    vb.records = variable.records;

    EXPECT_EQ(openingChoice(recent, "/r/a.txt"), remembered);
    // Merged field by field: ibm273 stays as remembered, and vb replaces fb:80.
    const document::FormatChoice opened = openingChoice(recent, "/r/a.txt", vb);
    EXPECT_EQ(opened.encoding, remembered.encoding);
    EXPECT_EQ(opened.records, variable.records);
    EXPECT_EQ(
        openingChoice(recent, "/r/b.txt", vb), (document::FormatChoice { {}, variable.records }));
    EXPECT_EQ(openingChoice(recent, "/r/b.txt"), document::FormatChoice {});
}

} // namespace
