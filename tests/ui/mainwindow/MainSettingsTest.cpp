/*
 * Checks the main window's settings in both directions: what the entries of quendle.ini do to the
 * controls, the fonts and the window frame at start, and what closing writes back. The window
 * reads the file when form() makes it and writes it in closeForm(), so a test puts its entries on
 * disk before form() and looks at the result after closeForm(). A run with the defaults is
 * compared with a golden file.
 */
#include "MainFormFixture.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// The settings file a run with the defaults writes, from the golden file.
QByteArray defaultsFile(const QString &pathName)
{
    QFile golden(qEnvironmentVariable("TARNELLE_GOLDEN") + QStringLiteral("/quendle-defaults.ini"));
    EXPECT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // @PATH@ stands for the value that differs between runs: the test's own directory, or nothing
    // when no file was opened. The callers take blank lines out of the written file only, so the
    // golden file must hold none.
    return golden.readAll().replace("@PATH@", pathName.toUtf8());
}

// Blank lines between sections mean nothing; compare the entries only.
QByteArray withoutBlankLines(QByteArray text)
{
    // One pass is not enough for a longer run: four line ends become two, and the second pass
    // makes them one.
    while (text.contains("\n\n"))
        text.replace("\n\n", "\n");
    return text;
}

} // namespace

TEST_F(MainFormTest, NoSettingsFileGivesTheDefaultsAndCloseWritesThemAll)
{
    TMainForm &f = form();
    EXPECT_TRUE(f.ShowFixedPitchFontsOnly->isChecked());
    EXPECT_TRUE(f.FontDialog1.FixedPitchOnly);
    EXPECT_TRUE(f.MainframeControlCodes1->isChecked());
    EXPECT_TRUE(f.MainframeControlCodesSB->isChecked());
    EXPECT_FALSE(f.PrintLineNumbers1->isChecked());
    EXPECT_EQ(f.OrienBitBtn->text(), QLatin1String("Portrait"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(f.Memo1->font().family(), QLatin1String("Courier New"));
    EXPECT_EQ(f.Memo1->font().pointSize(), 8);
    EXPECT_TRUE(f.OpenDialog1.InitialDir.isEmpty());
    f.show();
    EXPECT_EQ(f.frameGeometry(), QRect(100, 100, 500, 300));

    openFile(writeFile(QStringLiteral("report.txt"), "x\n"));
    closeForm();
    EXPECT_EQ(withoutBlankLines(readFile(QStringLiteral("quendle.ini"))),
        defaultsFile(dir.path() + QLatin1Char('/')));
}

TEST_F(MainFormTest, ARunWithoutOpenWritesAnEmptyPathName)
{
    form();
    closeForm();
    EXPECT_EQ(withoutBlankLines(readFile(QStringLiteral("quendle.ini"))), defaultsFile(QString()));
}

TEST_F(MainFormTest, ThePathOfAFailedOpenIsStillSaved)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    dialogs.openAnswers.push_back(path(QStringLiteral("sub/missing.txt")));
    // The handler is called directly, so the exception for the missing file comes out here. The
    // directory must have been noted before that, or closing could not save it.
    EXPECT_THROW(form().OpenBitBtnClick(), std::exception);
    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini"))
                    .contains("Path Name=" + path(QStringLiteral("sub/")).toUtf8() + "\n"));
}

TEST_F(MainFormTest, SettingsValuesAreReadByTheirRules)
{
    struct Case
    {
        const char *entries; // lines of the settings file
        std::function<void(TMainForm &)> check;
    };
    // These helpers return a check with its own copy of the expected value, as the check runs long
    // after the helper has returned.
    auto orientation = [](const char *caption) {
        return [caption](TMainForm &f) {
            EXPECT_EQ(f.OrienBitBtn->text(), QLatin1String(caption));
            EXPECT_EQ(f.LandscapeOrientation1->isChecked(), QLatin1String(caption) == "Landscape");
        };
    };
    auto codes = [](bool on) {
        return [on](TMainForm &f) {
            EXPECT_EQ(f.MainframeControlCodes1->isChecked(), on);
            EXPECT_EQ(f.MainframeControlCodesSB->isChecked(), on);
        };
    };
    auto size = [](int points) {
        return [points](TMainForm &f) { EXPECT_EQ(f.Memo1->font().pointSize(), points); };
    };
    auto name = [](const QString &family) {
        return [family](TMainForm &f) {
            EXPECT_EQ(f.Memo1->font().family(), family);
            EXPECT_EQ(f.FontDialog1.Font.family(), family);
        };
    };
    auto style = [](bool bold, bool italic) {
        return [bold, italic](TMainForm &f) {
            EXPECT_EQ(f.Memo1->font().bold(), bold);
            EXPECT_EQ(f.Memo1->font().italic(), italic);
            EXPECT_EQ(f.FontDialog1.Font.bold(), bold);
        };
    };
    const QString longName = QString(40, QLatin1Char('N'));
    // The case below keeps only the pointer from c_str(), so this string has to live until the
    // loop ends.
    const std::string longEntry = "[Font]\nFont Name=" + longName.toStdString() + "\n";
    // An orientation that is present but not exactly Portrait means Landscape, even when empty; a
    // missing key gives Portrait. For the codes, 2 and 0x10 mean on, and text that is no number
    // leaves the default, also on. $C and 0xC are both hexadecimal 12, while -$C and 12pt fall
    // back to size 8.
    const Case cases[] = {
        { "[Options]\nDefault Orientation=portrait\n", orientation("Landscape") },
        { "[Options]\nDefault Orientation=Upright\n", orientation("Landscape") },
        { "[Options]\nDefault Orientation=\n", orientation("Landscape") },
        { "[Options]\n", orientation("Portrait") },
        { "[options]\ndefault orientation=Landscape\n", orientation("Landscape") },
        { "[Options]\nUse Mainframe Control Codes=0\n", codes(false) },
        { "[Options]\nUse Mainframe Control Codes=2\n", codes(true) },
        { "[Options]\nUse Mainframe Control Codes=0x10\n", codes(true) },
        { "[Options]\nUse Mainframe Control Codes=yes\n", codes(true) },
        { "[Options]\nUse Mainframe Control Codes=\n", codes(true) },
        { "[Font]\nFont Size=abc\n", size(8) },
        { "[Font]\nFont Size=$C\n", size(12) },
        { "[Font]\nFont Size=0xC\n", size(12) },
        { "[Font]\nFont Size=-$C\n", size(8) },
        { "[Font]\nFont Size=12pt\n", size(8) },
        { "[Font]\nFont Name=\n", name(QStringLiteral("Courier New")) },
        { longEntry.c_str(), name(longName.left(31)) },
        { "[Font]\nFont Style=Bold Italic\n", style(true, true) },
        { "[Font]\nFont Style=bold\n", style(false, false) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        // Closing writes quendle.ini, so the last case's window has to go before the new entries
        // are written, or it would save over them. On the first pass no window is open yet.
        closeForm();
        writeFile(QStringLiteral("quendle.ini"), c.entries);
        c.check(form());
    }
    closeForm();
}

TEST_F(MainFormTest, SavedStateIsAppliedAtTheNextStart)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nShow Fixed Pitch Only=0\nPrint Line Numbers=1\n"
        "[Position]\nLeft=40\nTop=30\nHeight=420\nWidth=640\n"
        "[Path]\nPath Name=/srv/reports/\n");
    TMainForm &f = form();
    EXPECT_FALSE(f.ShowFixedPitchFontsOnly->isChecked());
    EXPECT_FALSE(f.FontDialog1.FixedPitchOnly);
    EXPECT_TRUE(f.PrintLineNumbers1->isChecked());
    EXPECT_TRUE(f.PrintLineNumbersSB->isChecked());
    EXPECT_EQ(f.OpenDialog1.InitialDir, QLatin1String("/srv/reports/"));
    f.show();
    EXPECT_EQ(f.frameGeometry(), QRect(40, 30, 640, 420));
}

TEST_F(MainFormTest, AnUnlistedStyleKeepsTheEarlierEntryAndUnknownEntriesSurvive)
{
    const QByteArray before
        = "; my notes\n[Font]\nFont Style=Italic\nColour=blue\n\n[Mine]\nKeep=this\n";
    writeFile(QStringLiteral("quendle.ini"), before);
    TMainForm &f = form();
    QFont font = f.Memo1->font();
    font.setItalic(false);
    font.setBold(true);
    font.setUnderline(true);
    // Bold with underline has no name among the Font Style values, so closing leaves the Italic
    // entry, though the font is no longer italic.
    f.Memo1->setFont(font);
    closeForm();
    const QByteArray after = readFile(QStringLiteral("quendle.ini"));
    EXPECT_TRUE(after.startsWith("; my notes\n[Font]\n")) << after.toStdString();
    // The two lines must still stand together: an entry that closing adds to [Font] may not come
    // between them.
    EXPECT_TRUE(after.contains("Font Style=Italic\nColour=blue\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("[Mine]\nKeep=this\n")) << after.toStdString();
    EXPECT_EQ(after.count("Font Style="), 1);
}
