// Files no one should feed the program, through the real Open path and the settings file read
// at start: each ends in the preview or in an error naming the file, never in a crash, a hang
// or lost state.
#include "MainFormFixture.h"
#include "document/Document.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    using tarnelle::document::Encoding;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::size_t lines;
        Encoding encoding;
    };
    // Random bytes with NULs and no valid UTF-8, cut into 16 lines of 4096 bytes by line feeds
    // at known places.
    QByteArray binary = randomBytes(std::size_t { 64 } * 1024, 7);
    for (char &c : binary) {
        if (c == '\n' || c == '\r')
            c = '\x81';
    }
    for (qsizetype end = 4095; end < binary.size(); end += 4096)
        binary[end] = '\n';
    binary[10] = '\0';
    const Case cases[] = {
        { "empty", QByteArray(), 0, Encoding::Utf8 },
        { "binary with NULs", binary, 16, Encoding::Windows1252 },
        { "invalid UTF-8", "ok\n\xC3\x28 bad\n\xF0\x28\x8C\x28\n\xED\xA0\x80\n", 4,
            Encoding::Windows1252 },
        { "only line ends", "\r\n\r\r\n\n", 4, Encoding::Utf8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFile(writeFile(QStringLiteral("hostile.bin"), c.bytes));
        TMainForm &f = form();
        EXPECT_EQ(f.Memo1->document()->lineCount(), c.lines);
        EXPECT_EQ(f.panelText(1), QStringLiteral("%1 Lines").arg(c.lines));
        EXPECT_EQ(f.Memo1->document()->encoding(), c.encoding);
        f.show();
        f.Memo1->scrollToLine(c.lines);
        f.Memo1->selectAll();
        f.Memo1->copy();
        f.Memo1->repaint();
    }
}

// The file is sparse where the file system allows: a gigabyte to read, next to nothing to write.
TEST_F(MainFormTest, AGigabyteLineOpensAndScrollsToItsEnd)
{
    const QString file = path(QStringLiteral("huge.txt"));
    const qint64 size = qint64 { 1 } << 30;
    const QByteArray last = "\nlast";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray start(qsizetype { 64 } * 1024, 'x');
        ASSERT_EQ(out.write(start), start.size());
        // The gap between is read back as NUL bytes: part of the first line.
        ASSERT_TRUE(out.seek(size - last.size()));
        ASSERT_EQ(out.write(last), last.size());
    }
    ASSERT_EQ(QFileInfo(file).size(), size);
    openFile(file);
    TMainForm &f = form();
    // The line after the gigabyte line shows the whole file was read.
    EXPECT_EQ(f.panelText(1), QLatin1String("2 Lines"));
    const qint64 length = size - last.size();
    EXPECT_EQ(f.Memo1->lineLength(0), length);
    EXPECT_EQ(f.Memo1->document()->line(0), std::string(4096, 'x')); // what a print job reads
    EXPECT_EQ(f.Memo1->lineText(1), QLatin1String("last"));
    f.show();
    f.Memo1->repaint();
    // The end of the line, on screen: the cursor there, the view scrolled to it.
    f.Memo1->selectRange(0, length - 2, 1, 2);
    EXPECT_EQ(f.Memo1->selectedText(), QString(2, QChar(u'\0')) + QLatin1String("\nla"));
    f.Memo1->selectRange(1, 0, 0, length);
    EXPECT_GT(f.Memo1->horizontalOffset(), length - 1000);
    f.Memo1->repaint();
    QFile::remove(file);
}

TEST_F(MainFormTest, FilesThatCannotBeOpenedKeepTheStateAndNameTheFile)
{
    const QString good = writeFile(QStringLiteral("good.txt"), "a\nb\n");
    openFile(good);
    const QString title = form().windowTitle();

    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), { fifo }), 0);
    const QString vanished = writeFile(QStringLiteral("vanished.txt"), "gone soon\n");
    const QString locked = writeFile(QStringLiteral("locked.txt"), "secret\n");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);

    struct Case
    {
        QString file;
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
        if (dropRights) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
#endif
        dialogs.openAnswers.push_back(c.file);
        std::string message;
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
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(MainFormTest, HostileSettingsFilesGiveDefaultsAndKeepForeignEntries)
{
    // What the options read from each file: where a file gives no usable value, the default.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool lineNumbers;
        bool fixedPitchOnly;
    };
    const QByteArray longLine = "[Mine]\nlong=" + QByteArray(10 << 20, 'L') + "\n";
    const Case cases[] = {
        { "binary garbage", randomBytes(4096, 11), false, true },
        { "a 10 MB line", longLine, false, true },
        { "huge numbers",
            "[Position]\nLeft=99999999999\nTop=-99999999999\nHeight=0x7FFFFFFF\nWidth=2147483647\n"
            "[Font]\nFont Size=2147483647\n",
            false, true },
        { "duplicates and odd case",
            "[OPTIONS]\nprint LINE numbers=1\nPrint Line Numbers=0\n[options]\nShow Fixed Pitch "
            "Only=0\n"
            "[Mine]\nx=1\n",
            // The first of the duplicates counts, and keys and sections match in any case.
            true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeForm();
        writeFile(QStringLiteral("quendle.ini"), c.bytes);
        TMainForm &f = form();
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
        EXPECT_LE(f.frameGeometry().width(), desktop.width());
        EXPECT_LE(f.frameGeometry().height(), desktop.height());
        EXPECT_EQ(f.PrintLineNumbers1->isChecked(), c.lineNumbers);
        EXPECT_EQ(f.PrintLineNumbersSB->isChecked(), c.lineNumbers);
        EXPECT_EQ(f.ShowFixedPitchFontsOnly->isChecked(), c.fixedPitchOnly);
        closeForm();
        const QByteArray after = readFile(QStringLiteral("quendle.ini"));
        // Every line the program does not own is still there, byte for byte.
        for (const QByteArray &line : c.bytes.split('\n')) {
            const QByteArray key = line.left(line.indexOf('=')).trimmed().toLower();
            const bool owned = line.contains('=')
                && QList<QByteArray> { "left", "top", "height", "width", "font size",
                       "print line numbers", "show fixed pitch only" }
                       .contains(key);
            if (!owned && !line.isEmpty()) {
                EXPECT_TRUE(after.contains(line)) << line.left(80).toStdString();
            }
        }
    }
}
