#include "MainFormFixture.h"
#include "document/Encoding.h"
#include "ui/view/FindBar.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// A weekly report as the host prints it: a carriage-control code in column 1 and brackets in
// the text, which the two common code pages put on different bytes.
std::vector<std::string> reportLines()
{
    std::vector<std::string> lines;
    for (int page = 1; page <= 3; ++page) {
        lines.push_back("1WEEKLY SALES [STORES]                  PAGE " + std::to_string(page));
        lines.push_back("0STORE       ITEM                        AMOUNT");
        for (int row = 1; row <= 20; ++row)
            lines.push_back(" S" + std::to_string(page * 100 + row) + "        ITEM-"
                + std::to_string(page) + "-" + std::to_string(row) + " [A]   "
                + std::to_string(row * 37) + ".00");
        lines.push_back("-TOTAL FOR PAGE " + std::to_string(page));
    }
    return lines;
}

QByteArray encoded(const std::string &ascii, document::Encoding encoding)
{
    QByteArray bytes;
    for (const char c : ascii)
        bytes.append(static_cast<char>(
            document::encodeCharacter(static_cast<unsigned char>(c), encoding).value()));
    return bytes;
}

enum class Layout { Fixed133, Variable };

// The report as a binary transfer leaves it: records one after another, no line ends.
QByteArray hostFile(Layout layout, document::Encoding encoding)
{
    QByteArray file;
    for (const std::string &line : reportLines()) {
        if (layout == Layout::Fixed133) {
            file += encoded(line + std::string(133 - line.size(), ' '), encoding);
        } else {
            const auto length = static_cast<int>(line.size() + 4);
            file += char(length >> 8);
            file += char(length & 0xFF);
            file += QByteArray(2, '\0');
            file += encoded(line, encoding);
        }
    }
    return file;
}

struct HostCase
{
    const char *name;
    Layout layout;
    document::Encoding encoding;
    const char *found; // what the status bar says was found
};

class HostReportTest : public MainFormTest, public ::testing::WithParamInterface<HostCase>
{
};

// Opened with no option touched, each shows the report's records as its lines, finds in them
// whatever case the user types, and copies the match as Unicode.
TEST_P(HostReportTest, OpensByItselfAndFindsAndCopiesItsText)
{
    const HostCase &c = GetParam();
    openFile(writeFile(QString::fromLatin1(c.name), hostFile(c.layout, c.encoding)));
    TMainForm &f = form();
    EXPECT_TRUE(errors.messages.empty());
    const std::vector<std::string> lines = reportLines();
    EXPECT_EQ(f.panelText(1), QStringLiteral("%1 Lines").arg(lines.size()));
    EXPECT_EQ(f.panelText(3), QString::fromUtf8(c.found));
    PreviewView &memo = *f.Memo1;
    ASSERT_EQ(memo.lineCount(), lines.size());
    for (const std::size_t i : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 40 } })
        EXPECT_EQ(memo.lineText(i), QString::fromStdString(lines[i])) << "line " << i;

    f.Find1->trigger();
    f.FindBar1->textEdit()->setText(QStringLiteral("item-2-7 [a]"));
    f.FindBar1->matchCaseBox()->setChecked(false);
    f.FindNext1->trigger();
    EXPECT_EQ(memo.selectionStart().first, 23u + 2 + 6);
    EXPECT_EQ(memo.selectedText(), QStringLiteral("ITEM-2-7 [A]"));
    QApplication::clipboard()->clear();
    memo.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ITEM-2-7 [A]"));
}

INSTANTIATE_TEST_SUITE_P(Reports, HostReportTest,
    ::testing::Values(HostCase { "fb133.bin", Layout::Fixed133, document::Encoding::Ibm037,
                          "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        HostCase { "vb.bin", Layout::Variable, document::Encoding::Ibm037,
            "EBCDIC 037 \u00B7 VB \u00B7 ASA" },
        HostCase { "fb1047.bin", Layout::Fixed133, document::Encoding::Ibm1047,
            "EBCDIC 1047 \u00B7 FB 133 \u00B7 ASA" }),
    [](const ::testing::TestParamInfo<HostCase> &info) {
        std::string name = info.param.name;
        name.erase(name.find('.'));
        return name;
    });

} // namespace
