// --print reads the settings file and the command line, opens the file and prints it, in a
// program that has no main window to build.
#include "PdfReadBack.h"
#include "ui/commandline/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnelle::ui;
using tarnelle::readback::pdfPageTexts;

namespace {

class PrintWithoutWindow : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    void write(const QString &name, const QByteArray &text) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Runs tarnelle --print on the report with `more` arguments, into out.pdf.
    int print(const QStringList &more = {}) const
    {
        const QStringList arguments = QStringList { QStringLiteral("tarnelle"),
            QStringLiteral("--print"), path(QStringLiteral("r.txt")), QStringLiteral("--printer"),
            QStringLiteral("pdf:") + path(QStringLiteral("out.pdf")) }
            + more;
        return printFromCommandLine(
            parseCommandLine(arguments), path(QStringLiteral("quendle.ini")));
    }

    std::vector<std::string> pages() const
    {
        return pdfPageTexts(path(QStringLiteral("out.pdf")).toStdString());
    }

    QTemporaryDir dir;
};

TEST_F(PrintWithoutWindow, PrintsWithTheSavedOptionsAndTheRunsOverThem)
{
    write(QStringLiteral("r.txt"), "1FIRST PAGE\n second line\n1SECOND PAGE\n");
    write(QStringLiteral("quendle.ini"),
        "[Options]\nPrint Line Numbers=1\n[Page Setup]\nHeader Centre=Head &f\n");
    ASSERT_EQ(print(), 0);
    std::vector<std::string> sheets = pages();
    // The saved control codes start a page at each "1"; the line numbers and the header print.
    ASSERT_EQ(sheets.size(), 2U);
    EXPECT_NE(sheets[0].find("Head r.txt"), std::string::npos) << sheets[0];
    EXPECT_NE(sheets[0].find("FIRST PAGE"), std::string::npos) << sheets[0];
    EXPECT_NE(sheets[1].find('3'), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("SECOND PAGE"), std::string::npos) << sheets[1];

    // --control off prints column 1 as text, on one sheet; the settings file keeps its own.
    ASSERT_EQ(print({ QStringLiteral("--control"), QStringLiteral("off") }), 0);
    sheets = pages();
    ASSERT_EQ(sheets.size(), 1U);
    EXPECT_NE(sheets[0].find("1SECOND PAGE"), std::string::npos) << sheets[0];
    QFile ini(path(QStringLiteral("quendle.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(),
        QByteArray("[Options]\nPrint Line Numbers=1\n[Page Setup]\nHeader Centre=Head &f\n"));
}

TEST_F(PrintWithoutWindow, AFileThatCannotBeReadFailsAndWritesNothing)
{
    EXPECT_EQ(print(), 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("quendle.ini"))));
}

} // namespace
