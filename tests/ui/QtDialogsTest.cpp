/*
 * Opens the application's real font dialog, looks inside it and answers it, then checks the
 * caller's font. The dialog is modal and blocks its caller, so the inspection runs from a timer
 * that fires inside the dialog's own event loop. The tests cover the fixed-pitch filter, the
 * family selected at the start, the missing effects, and what OK and Cancel do to the font. They
 * expect certain fonts to be installed, among them Liberation Mono and DejaVu Sans.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

namespace {

// Runs `inspect` on the font dialog once it is up, then answers it.
bool runFontDialog(QFont &font, bool fixedPitchOnly, bool accept,
    const std::function<void(QFontDialog &)> &inspect)
{
    bool inspected = false;
    // Must be set before chooseFont(), which does not return until the dialog is answered. The
    // captured locals are still alive when it fires, as this function is waiting in that call.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspect(*dialog);
        inspected = true;
        accept ? dialog->accept() : dialog->reject();
    });
    QtDialogs dialogs;
    const bool result = dialogs.chooseFont(nullptr, font, fixedPitchOnly);
    // The checks inside `inspect` count for nothing if it never ran, so that is a failure of its
    // own.
    EXPECT_TRUE(inspected);
    return result;
}

// The families the dialog lists, as the user sees them: the first of its lists.
QStringList listedFamilies(QFontDialog &dialog)
{
    const QList<QListView *> lists = dialog.findChildren<QListView *>();
    // An empty result makes the caller's check on the list fail, instead of reading from a list
    // that is not there.
    if (lists.isEmpty())
        return {};
    QStringList families;
    const QAbstractItemModel *model = lists.first()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        families.append(model->index(row, 0).data().toString());
    return families;
}

QString selectedFamily(QFontDialog &dialog)
{
    const QList<QListView *> lists = dialog.findChildren<QListView *>();
    // Reads the current row of the same first list; with no list or no current row the result is
    // an empty string.
    return lists.isEmpty() ? QString() : lists.first()->currentIndex().data().toString();
}

} // namespace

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
            // Proportional families must be listed exactly when the filter is off, so one line
            // checks both rounds of the loop.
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
        // The family the system really uses for the name, which is another one if Courier New is
        // not installed. The dialog can select just what is in its list, so this is the name to
        // expect there.
        const QString inUse = QFontInfo(font).family();
        ASSERT_FALSE(inUse.isEmpty());
        const bool accepted = runFontDialog(font, fixedPitchOnly, true, [&](QFontDialog &dialog) {
            EXPECT_EQ(selectedFamily(dialog), inUse);
            EXPECT_EQ(dialog.currentFont().family(), inUse);
            EXPECT_EQ(dialog.currentFont().pointSize(), 8);
        });
        EXPECT_TRUE(accepted);
        // OK without a change keeps the name that was asked for, even where the dialog showed a
        // substitute.
        EXPECT_EQ(font.family(), QLatin1String("Courier New"));
        EXPECT_EQ(font.pointSize(), 8);
        EXPECT_FALSE(font.bold());
        EXPECT_FALSE(font.italic());
        EXPECT_TRUE(QFontInfo(font).fixedPitch());
    }
}

TEST(QtFontDialog, OffersNoEffectsAndFollowsTheFilter)
{
    for (const bool fixedPitchOnly : { true, false }) {
        QFont font(QStringLiteral("Courier New"), 8);
        runFontDialog(font, fixedPitchOnly, false, [&](QFontDialog &dialog) {
            EXPECT_EQ(dialog.testOption(QFontDialog::MonospacedFonts), fixedPitchOnly);
            // The check boxes may still exist as children of the dialog; what counts is that none
            // is visible.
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
        // The strikeout set here must not reach the caller's font, while the underline already in
        // that font must survive the size and weight taken over.
        dialog.setCurrentFont(chosen);
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
}

TEST(QtFontDialog, CancelLeavesTheFont)
{
    QFont font(QStringLiteral("Courier New"), 8);
    EXPECT_FALSE(runFontDialog(font, true, false, [](QFontDialog &dialog) {
        // The dialog's font is changed before the cancel, so a font written back too early would
        // show.
        dialog.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    }));
    EXPECT_EQ(font.family(), QLatin1String("Courier New"));
    EXPECT_EQ(font.pointSize(), 8);
}
