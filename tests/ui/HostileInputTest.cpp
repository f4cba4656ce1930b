// Files no one should feed the program, through the real Open path and the settings file read
// at start: each ends in the preview or in an error naming the file, never in a crash, a hang
// or lost state.
#include "MainFormFixture.h"
#include "document/Document.h"
#include "ui/PreviewView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// std::mt19937 yields the same sequence for the same seed on every platform, so a failing case can
// be repeated.
QByteArray randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(qsizetype(size), '\0');
    for (char &c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

} // namespace

TEST_F(MainFormTest, HostileFilesEndInThePreview)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::size_t lines;
    };
    QByteArray binary = randomBytes(std::size_t(64) * 1024, 7);
    // Makes sure of at least one NUL, whatever the generator produced.
    binary[10] = '\0';
    // A line count of 0 means that the count is not compared with a fixed number. The last row
    // expects 4 because "\r\n", a lone "\r", "\r\n" and "\n" each end a line.
    const Case cases[] = {
        { "empty", QByteArray(), 0 },
        { "binary with NULs", binary, 0 },
        { "invalid UTF-8", "ok\n\xC3\x28 bad\n\xF0\x28\x8C\x28\n\xED\xA0\x80\n", 4 },
        { "only line ends", "\r\n\r\r\n\n", 4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows reuse one file name and one window, so each file is opened over the state the
        // one before it left.
        openFile(writeFile(QStringLiteral("hostile.bin"), c.bytes));
        TMainForm &f = form();
        const std::size_t count = f.Memo1->document()->lineCount();
        if (c.lines) {
            EXPECT_EQ(count, c.lines);
        }
        EXPECT_EQ(f.panelText(1), QStringLiteral("%1 Lines").arg(count));
        // Nothing is checked about the calls from here to repaint(); they fail the test by
        // crashing, hanging or throwing. repaint() paints at once, so trouble in painting shows up
        // under the right case name.
        f.show();
        f.Memo1->scrollToLine(count);
        f.Memo1->selectAll();
        f.Memo1->copy();
        f.Memo1->repaint();
        // Rows holding valid UTF-8 are picked out by name, so a new valid row has to be added
        // here. The others are expected to be read as Windows-1252.
        const bool validUtf8
            = std::string(c.name) == "empty" || std::string(c.name) == "only line ends";
        EXPECT_EQ(f.Memo1->document()->encoding(),
            validUtf8 ? tarnelle::document::Encoding::Utf8
                      : tarnelle::document::Encoding::Windows1252);
    }
}

TEST_F(MainFormTest, AGigabyteLineOpensAndScrollsToItsEnd)
{
    const QString file = path(QStringLiteral("huge.txt"));
    {
        // The file is closed at the end of this block, which writes out what QFile still buffers
        // before the window opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // 1024 blocks of 2^20 bytes make 2^30 bytes without a line end, which is one line, and
        // only one block is held in memory.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(out.write(block), block.size());
    }
    openFile(file);
    TMainForm &f = form();
    EXPECT_EQ(f.panelText(1), QLatin1String("1 Lines"));
    // lineLength() reports the full length, while the document's line() below hands out only 4096
    // characters of it.
    EXPECT_EQ(f.Memo1->lineLength(0), qint64(1) << 30);
    EXPECT_EQ(f.Memo1->document()->line(0).size(), 4096u); // what a print job reads of it
    f.show();
    f.Memo1->repaint();
    // The end of the line, on screen: the cursor there, the view scrolled to it.
    f.Memo1->selectRange(0, (qint64(1) << 30) - 3, 0, qint64(1) << 30);
    EXPECT_EQ(f.Memo1->selectedText(), QLatin1String("xxx"));
    // The offset exceeds the number of characters, so it is counted in a finer unit. At 3 units a
    // character it would be near 3 * 2^30, more than a signed 32-bit int holds, hence the qint64.
    EXPECT_GT(f.Memo1->horizontalOffset(), qint64(1) << 30);
    f.Memo1->repaint();
    QFile::remove(file);
}

TEST_F(MainFormTest, FilesThatCannotBeOpenedKeepTheStateAndNameTheFile)
{
    // This file supplies the state that every failed open below has to leave alone: its title, its
    // 2 lines and the "b" in the second.
    const QString good = writeFile(QStringLiteral("good.txt"), "a\nb\n");
    openFile(good);
    const QString title = form().windowTitle();

    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString fifo = path(QStringLiteral("fifo"));
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait for ever.
    // The mkfifo program has to be available.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), { fifo }), 0);
    const QString vanished = writeFile(QStringLiteral("vanished.txt"), "gone soon\n");
    const QString locked = writeFile(QStringLiteral("locked.txt"), "secret\n");
    // With write permission alone, the owner cannot read the file.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);

    struct Case
    {
        QString file;
        // Runs just before the Open command. It lets "vanished.txt" exist while the table is built
        // and be gone when it is opened.
        std::function<void()> beforeLoad;
    };
    const Case cases[] = {
        { path(QStringLiteral("missing.txt")), {} },
        { path(QStringLiteral("folder")), {} },
        { fifo, {} },
        { vanished, [&] { QFile::remove(vanished); } },
        { locked, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (c.beforeLoad)
            c.beforeLoad();
#ifndef _WIN32
        // Permission bits do not stop root: read as an ordinary user for this one.
        const bool dropRights = c.file == locked && ::geteuid() == 0;
        // Only the effective user changes. The real one stays root, which is what allows the
        // switch back below.
        if (dropRights) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
#endif
        dialogs.openAnswers.push_back(c.file);
        std::string message;
        // The handler is called directly, so its exception arrives here. Catching it also makes
        // sure that the rights are restored before the checks. If nothing is thrown, message stays
        // empty and the check for the file name fails.
        try {
            form().OpenBitBtnClick();
        } catch (const std::exception &error) {
            message = error.what();
        }
#ifndef _WIN32
        if (dropRights) {
            ASSERT_EQ(::seteuid(0), 0);
        }
#endif
        EXPECT_TRUE(QString::fromStdString(message).contains(c.file)) << message;
        EXPECT_EQ(form().windowTitle(), title);
        EXPECT_EQ(form().panelText(0), QLatin1String("Ready to print."));
        EXPECT_EQ(form().panelText(1), QLatin1String("2 Lines"));
        EXPECT_EQ(form().Memo1->lineText(1), QLatin1String("b"));
        // An override cursor set while loading has to be taken back on the error path too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(MainFormTest, HostileSettingsFilesGiveDefaultsAndKeepForeignEntries)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const QByteArray longLine = "[Mine]\nlong=" + QByteArray(10 << 20, 'L') + "\n";
    const Case cases[] = {
        { "binary garbage", randomBytes(4096, 11) },
        { "a 10 MB line", longLine },
        { "huge numbers",
            "[Position]\nLeft=99999999999\nTop=-99999999999\nHeight=0x7FFFFFFF\nWidth=2147483647\n"
            "[Font]\nFont Size=2147483647\n" },
        { "duplicates and odd case",
            "[OPTIONS]\nprint LINE numbers=1\nPrint Line Numbers=0\n[options]\nShow Fixed Pitch "
            "Only=0\n"
            "[Mine]\nx=1\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the window writes the settings file, so the previous window has to go before the
        // next file is planted; otherwise it would write over it. The next form() then starts from
        // the planted file.
        closeForm();
        writeFile(QStringLiteral("quendle.ini"), c.bytes);
        TMainForm &f = form();
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
        // A stored width of 2147483647 must not give a window larger than the desktop.
        EXPECT_LE(f.frameGeometry().width(), desktop.width());
        EXPECT_LE(f.frameGeometry().height(), desktop.height());
        if (std::string(c.name) == "duplicates and odd case") {
            // Names match without regard to case, and the first of two equal entries wins: "print
            // LINE numbers=1" stands before "Print Line Numbers=0". The 0 in the second [options]
            // section does not clear the other box.
            EXPECT_TRUE(f.PrintLineNumbers1->isChecked());
            EXPECT_TRUE(f.ShowFixedPitchFontsOnly->isChecked());
        }
        closeForm();
        const QByteArray after = readFile(QStringLiteral("quendle.ini"));
        // Every line the program does not own is still there, byte for byte.
        for (const QByteArray &line : c.bytes.split('\n')) {
            // Ownership is decided by the key alone, in whatever section it stands:
            // "Left=99999999999" gives "left" and may be rewritten. Section headings and other
            // lines without "=" count as foreign and have to survive as they were spelled.
            const QByteArray key = line.left(line.indexOf('=')).trimmed().toLower();
            const bool owned = line.contains('=')
                && QList<QByteArray> { "left", "top", "height", "width", "font size",
                       "print line numbers", "show fixed pitch only" }
                       .contains(key);
            if (!owned && !line.isEmpty()) {
                // The failure text is cut to 80 bytes so that the 10 MB line does not flood the
                // log.
                EXPECT_TRUE(after.contains(line)) << line.left(80).toStdString();
            }
        }
    }
}
