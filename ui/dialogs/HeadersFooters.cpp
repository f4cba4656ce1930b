/*
 * Lays out six line edits in a grid, header above footer, and moves text between them and a
 * print::HeadersFooters value. The constructor fills the edits from the lines it is given, and
 * lines() reads them back. The caller's value is never written here, so a caller has to take
 * lines() itself once exec() has answered Accepted.
 */
#include "ui/dialogs/HeadersFooters.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarnelle::ui {

namespace {

// The limit also applies to the text passed in: QLineEdit cuts a starting text of 300 characters
// down to 255, and lines() then returns the cut text.
QLineEdit *partEdit(QWidget *parent, const char *name, const std::string &text)
{
    auto *edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QLatin1String(name));
    // The settings file keeps a part on one line of at most 1023 characters.
    edit->setMaxLength(255);
    return edit;
}

} // namespace

THeadersFootersDialog::THeadersFootersDialog(const print::HeadersFooters &lines, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HeadersFootersDialog"));
    setWindowTitle(tr("Headers / Footers"));

    // The grid has no parent yet; addLayout() below hands it to the dialog's own layout.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Left"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Centre"), this), 0, 2);
    grid->addWidget(new QLabel(tr("Right"), this), 0, 3);

    HeaderLeftEdit = partEdit(this, "HeaderLeftEdit", lines.header.left);
    HeaderCentreEdit = partEdit(this, "HeaderCentreEdit", lines.header.centre);
    HeaderRightEdit = partEdit(this, "HeaderRightEdit", lines.header.right);
    FooterLeftEdit = partEdit(this, "FooterLeftEdit", lines.footer.left);
    FooterCentreEdit = partEdit(this, "FooterCentreEdit", lines.footer.centre);
    FooterRightEdit = partEdit(this, "FooterRightEdit", lines.footer.right);

    // The buddy gives each label's mnemonic a target: Alt+H goes to the left header part, Alt+O to
    // the left footer part.
    auto *headerLabel = new QLabel(tr("&Header:"), this);
    headerLabel->setBuddy(HeaderLeftEdit);
    auto *footerLabel = new QLabel(tr("F&ooter:"), this);
    footerLabel->setBuddy(FooterLeftEdit);
    grid->addWidget(headerLabel, 1, 0);
    grid->addWidget(HeaderLeftEdit, 1, 1);
    grid->addWidget(HeaderCentreEdit, 1, 2);
    grid->addWidget(HeaderRightEdit, 1, 3);
    grid->addWidget(footerLabel, 2, 0);
    grid->addWidget(FooterLeftEdit, 2, 1);
    grid->addWidget(FooterCentreEdit, 2, 2);
    grid->addWidget(FooterRightEdit, 2, 3);

    // A label takes no mnemonic unless it has a buddy: its ampersands are shown as written.
    auto *codes = new QLabel(tr("Codes: &f file name, &p page number, &P page count, &d date, "
                                "&t time, && an ampersand. Leave both lines empty to print none."),
        this);
    codes->setObjectName(QStringLiteral("CodesLabel"));
    // Plain text keeps QLabel from testing the codes for rich text.
    codes->setTextFormat(Qt::PlainText);
    codes->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(codes);
    layout->addWidget(buttons);
    HeaderLeftEdit->setFocus();
}

// Reads the edits as they stand, untrimmed, whether or not OK was pressed.
print::HeadersFooters THeadersFootersDialog::lines() const
{
    const auto text = [](const QLineEdit *edit) { return edit->text().toStdString(); };
    return { { text(HeaderLeftEdit), text(HeaderCentreEdit), text(HeaderRightEdit) },
        { text(FooterLeftEdit), text(FooterCentreEdit), text(FooterRightEdit) } };
}

} // namespace tarnelle::ui
