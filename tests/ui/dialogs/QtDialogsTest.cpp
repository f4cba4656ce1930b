/*
 * Opens the dialogs of QtDialogs for real and answers them from inside. A call such as chooseFont,
 * askText or print does not return until its dialog is closed, so a zero-delay timer is queued
 * before the call and fires in the dialog's own event loop. The callback finds the dialog as the
 * active modal widget, checks or changes it, then closes it. What it saw reaches the test body
 * through locals captured by reference, which stay alive because the call is still running. Flags
 * set in the callback prove that the checks ran at all.
 */
#include "ui/dialogs/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

namespace {

// Runs `inspect` on the font dialog once it is up, then answers it.
bool runFontDialog(QFont &font, bool fixedPitchOnly, bool accept,
    const std::function<void(QFontDialog &)> &inspect)
{
    // A failed ASSERT leaves just the lambda it stands in, so the outer function needs this flag
    // to notice that the dialog was never reached.
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Runs before the dialog is answered, so a font set by inspect is the one accept or reject
        // acts on. An ASSERT that fails inside inspect returns here, and the dialog is still
        // closed.
        inspect(*dialog);
        inspected = true;
        accept ? dialog->accept() : dialog->reject();
    });
    QtDialogs dialogs;
    const bool result = dialogs.chooseFont(nullptr, font, fixedPitchOnly);
    EXPECT_TRUE(inspected);
    return result;
}

// The families the dialog lists, as the user sees them: the first of its lists.
QStringList listedFamilies(QFontDialog &dialog)
{
    // Rests on the family list coming before the dialog's other list views in child order.
    const QList<QListView *> lists = dialog.findChildren<QListView *>();
    if (lists.isEmpty())
        return {};
    QStringList families;
    const QAbstractItemModel *model = lists.first()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        families.append(model->index(row, 0).data().toString());
    return families;
}

// Reads the same list as listedFamilies. An empty result means either no list or no current row,
// since an invalid index yields empty data.
QString selectedFamily(QFontDialog &dialog)
{
    const QList<QListView *> lists = dialog.findChildren<QListView *>();
    return lists.isEmpty() ? QString() : lists.first()->currentIndex().data().toString();
}

} // namespace

// A refused answer keeps the dialog open, says why above the question and selects the text
// for retyping; an answer that passes closes it.
TEST(QtAskText, StaysOpenOnARefusedAnswer)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("7"));
        edit->setText(QStringLiteral("seven"));
        // The key events are delivered before keyClick returns, so the refusal can be checked on
        // the very next line.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        // The validator's message, a line break, then the original question.
        EXPECT_EQ(dialog->labelText(), QStringLiteral("\"seven\" will not do.\nNumber:"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("seven"));
        // Typing replaces the selected "seven", leaving "8". Were the selection lost, the field
        // would hold other text around the 8 and the answer would be refused again.
        QTest::keyClicks(edit, QStringLiteral("8"));
        QTest::keyClick(edit, Qt::Key_Return);
        checked = true;
    });
    QtDialogs dialogs;
    // The validator returns an empty string to accept and the message to show to refuse: "seven"
    // fails toInt and gives the message, "8" passes.
    const std::optional<QString> answer = dialogs.askText(nullptr, QStringLiteral("Go"),
        QStringLiteral("Number:"), QStringLiteral("7"), [](const QString &text) {
            bool number = false;
            text.toInt(&number);
            return number ? QString() : QStringLiteral("\"%1\" will not do.").arg(text);
        });
    EXPECT_TRUE(checked);
    // An empty optional compares unequal to any text, so a cancelled dialog fails here too.
    EXPECT_EQ(answer, QStringLiteral("8"));
}

// Needs Liberation Mono, DejaVu Sans and Liberation Serif among the installed fonts.
TEST(QtFontDialog, ListsFixedPitchFamiliesOnlyWhileTheFilterIsOn)
{
    for (const bool fixedPitchOnly : { true, false }) {
        SCOPED_TRACE(fixedPitchOnly);
        QFont font(QStringLiteral("Courier New"), 8);
        runFontDialog(font, fixedPitchOnly, false, [&](QFontDialog &dialog) {
            const QStringList families = listedFamilies(dialog);
            ASSERT_FALSE(families.isEmpty());
            EXPECT_TRUE(families.contains(QLatin1String("Liberation Mono")))
                << families.join(QLatin1Char(',')).toStdString();
            // The two proportional families must be absent with the filter on and present with it
            // off, so a filter that is ignored and one that is stuck on both fail.
            EXPECT_EQ(families.contains(QLatin1String("DejaVu Sans")), !fixedPitchOnly);
            EXPECT_EQ(families.contains(QLatin1String("Liberation Serif")), !fixedPitchOnly);
            if (fixedPitchOnly) {
                for (const QString &family : families)
                    EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
            }
        });
    }
}

TEST(QtFontDialog, StartsOnTheFamilyInUseAndOkWithoutAChangeKeepsTheFont)
{
    for (const bool fixedPitchOnly : { true, false }) {
        SCOPED_TRACE(fixedPitchOnly);
        QFont font(QStringLiteral("Courier New"), 8);
        // QFontInfo gives the family the system really uses for "Courier New", which may be a
        // substitute. The dialog has to start on that one.
        const QString inUse = QFontInfo(font).family();
        ASSERT_FALSE(inUse.isEmpty());
        const bool accepted = runFontDialog(font, fixedPitchOnly, true, [&](QFontDialog &dialog) {
            EXPECT_EQ(selectedFamily(dialog), inUse);
            EXPECT_EQ(dialog.currentFont().family(), inUse);
            EXPECT_EQ(dialog.currentFont().pointSize(), 8);
        });
        EXPECT_TRUE(accepted);
        // The font keeps the name it was asked for, not the substitute the dialog had selected.
        EXPECT_EQ(font.family(), QLatin1String("Courier New"));
        EXPECT_EQ(font.pointSize(), 8);
        EXPECT_FALSE(font.bold());
        EXPECT_FALSE(font.italic());
        EXPECT_TRUE(QFontInfo(font).fixedPitch());
    }
}

// The Sample box shows text in the font chosen, as big as the box needs for it.
TEST(QtFontDialog, TheSampleBoxShowsASample)
{
    for (const bool fixedPitchOnly : { true, false }) {
        SCOPED_TRACE(fixedPitchOnly);
        QFont font(QStringLiteral("Courier New"), 8);
        runFontDialog(font, fixedPitchOnly, false, [&](QFontDialog &dialog) {
            QGroupBox *sample = nullptr;
            for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
                // Matches the English title, so the test depends on an untranslated dialog.
                if (box->title().contains(QLatin1String("Sample")))
                    sample = box;
            }
            ASSERT_NE(sample, nullptr);
            EXPECT_TRUE(sample->isVisible());
            const auto *edit = sample->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->isVisible());
            EXPECT_FALSE(edit->text().trimmed().isEmpty());
            // Both sides are resolved through QFontInfo, as the requested names may differ while
            // the font drawn is the same.
            EXPECT_EQ(QFontInfo(edit->font()).family(), QFontInfo(font).family());
            // Height and width are measured with the sample's own font, so a box that would cut
            // the text off fails.
            EXPECT_GE(edit->height(), QFontMetrics(edit->font()).height());
            EXPECT_GE(edit->width(), QFontMetrics(edit->font()).horizontalAdvance(edit->text()));
        });
    }
}

TEST(QtFontDialog, OffersNoEffectsAndFollowsTheFilter)
{
    for (const bool fixedPitchOnly : { true, false }) {
        QFont font(QStringLiteral("Courier New"), 8);
        runFontDialog(font, fixedPitchOnly, false, [&](QFontDialog &dialog) {
            EXPECT_EQ(dialog.testOption(QFontDialog::MonospacedFonts), fixedPitchOnly);
            // The check boxes may exist as children of the dialog; it is enough that they are
            // hidden.
            for (const QCheckBox *box : dialog.findChildren<QCheckBox *>())
                EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
        });
    }
}

TEST(QtFontDialog, AcceptTakesNameSizeAndStyleButNoEffects)
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setUnderline(true); // from the settings file; the dialog cannot change it
    const bool accepted = runFontDialog(font, true, true, [](QFontDialog &dialog) {
        QFont chosen(QStringLiteral("Courier New"), 10);
        chosen.setBold(true);
        chosen.setStrikeOut(true);
        // Stands in for the user's picks; runFontDialog accepts the dialog right afterwards.
        dialog.setCurrentFont(chosen);
    });
    EXPECT_TRUE(accepted);
    // Size 10 and bold come from the dialog. Underline stays although the chosen font has none,
    // and strikeout is dropped although it has it.
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
}

// The dialog is moved to another family and size before it is rejected, so a change written back
// too early would show.
TEST(QtFontDialog, CancelLeavesTheFont)
{
    QFont font(QStringLiteral("Courier New"), 8);
    EXPECT_FALSE(runFontDialog(font, true, false, [](QFontDialog &dialog) {
        dialog.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    }));
    EXPECT_EQ(font.family(), QLatin1String("Courier New"));
    EXPECT_EQ(font.pointSize(), 8);
}

// Printing to a file proposes the name it is given while the printer has no file yet, instead of
// print.pdf in the home folder; a file chosen before stays proposed.
TEST(QtPrintDialog, PrintToFileProposesTheGivenNameUntilAFileIsChosen)
{
    const QString suggested = QDir::temp().filePath(QStringLiteral("payroll.pdf"));
    // With no file yet, payroll.pdf is proposed; with kept.pdf already set, the suggestion gives
    // way to it.
    const struct
    {
        QString chosenBefore;
        QString proposed;
    } cases[] = {
        { QString(), suggested },
        { QDir::temp().filePath(QStringLiteral("kept.pdf")),
            QDir::temp().filePath(QStringLiteral("kept.pdf")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosenBefore.toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.chosenBefore);
        QString shown;
        bool inspected = false;
        // The file field is filled once the dialog is up.
        QTimer::singleShot(0, [&, expected = c.proposed] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Finds the field by its object name. If there is none, inspected stays false, and the
            // reject below still lets print return.
            if (const auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))) {
                // The field may be filled after the timer fires, so events are processed until the
                // text matches or the wait times out. A timeout is recorded without leaving the
                // callback.
                if (!QTest::qWaitFor([&] { return file->text() == expected; }))
                    ADD_FAILURE() << "the file field stays at " << file->text().toStdString();
                shown = file->text();
                inspected = true;
            }
            dialog->reject();
        });
        QtDialogs dialogs;
        EXPECT_FALSE(dialogs.print(nullptr, printer, false, suggested));
        // Stops before the comparison below, which would otherwise report an empty name instead of
        // the real cause.
        ASSERT_TRUE(inspected);
        EXPECT_EQ(QDir::fromNativeSeparators(shown), c.proposed);
    }
}
