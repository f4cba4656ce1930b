#include "ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

namespace {

// Runs `inspect` on the font dialog once it is up, then answers it.
bool runFontDialog(QFont &font, bool fixedPitchOnly, bool accept,
    const std::function<void(QFontDialog &)> &inspect)
{
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspect(*dialog);
        inspected = true;
        accept ? dialog->accept() : dialog->reject();
    });
    QtDialogs dialogs;
    const bool result = dialogs.chooseFont(nullptr, font, fixedPitchOnly);
    EXPECT_TRUE(inspected);
    return result;
}

} // namespace

TEST(QtFontDialog, OffersNoEffectsAndFollowsTheFilter)
{
    for (const bool fixedPitchOnly : { true, false }) {
        QFont font(QStringLiteral("Courier New"), 8);
        runFontDialog(font, fixedPitchOnly, false, [&](QFontDialog &dialog) {
            EXPECT_EQ(dialog.testOption(QFontDialog::MonospacedFonts), fixedPitchOnly);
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
        dialog.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    }));
    EXPECT_EQ(font.family(), QLatin1String("Courier New"));
    EXPECT_EQ(font.pointSize(), 8);
}
