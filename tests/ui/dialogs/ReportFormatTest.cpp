#include "ui/dialogs/ReportFormat.h"

#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace tarnelle::ui;
using tarnelle::document::Encoding;
using tarnelle::document::FormatChoice;
using tarnelle::document::RecordFormat;
using Kind = RecordFormat::Kind;

TEST(ReportFormatDialog, StartsFromTheChoiceAndGivesBackWhatIsSet)
{
    const FormatChoice choices[] = {
        {},
        { Encoding::Utf8, RecordFormat { Kind::Lines, 0 } },
        { Encoding::Ibm1148, RecordFormat { Kind::Fixed, 32760 } },
        { {}, RecordFormat { Kind::Fixed, 1 } },
        { Encoding::Windows1252, RecordFormat { Kind::Variable, 0 } },
    };
    for (const FormatChoice &choice : choices) {
        TReportFormatDialog dialog(choice);
        EXPECT_EQ(dialog.choice(), choice);
        // The length is for fixed records only.
        EXPECT_EQ(
            dialog.LengthEdit->isEnabled(), choice.records && choice.records->kind == Kind::Fixed);
    }

    TReportFormatDialog dialog(FormatChoice {});
    // Auto and every code page, by the names the status bar uses.
    ASSERT_EQ(dialog.CodePageCombo->count(), 22);
    EXPECT_EQ(dialog.CodePageCombo->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(dialog.CodePageCombo->itemText(3), QStringLiteral("EBCDIC 037"));
    EXPECT_EQ(dialog.RecordsCombo->count(), 4);
    dialog.CodePageCombo->setCurrentText(QStringLiteral("EBCDIC 1047"));
    dialog.RecordsCombo->setCurrentText(QStringLiteral("Fixed"));
    EXPECT_TRUE(dialog.LengthEdit->isEnabled());
    dialog.LengthEdit->setValue(40000); // past the longest record: held at it
    EXPECT_EQ(
        dialog.choice(), (FormatChoice { Encoding::Ibm1047, RecordFormat { Kind::Fixed, 32760 } }));
    dialog.LengthEdit->setValue(0);
    EXPECT_EQ(dialog.choice().records, (RecordFormat { Kind::Fixed, 1 }));
}
