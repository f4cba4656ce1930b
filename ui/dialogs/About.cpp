#include "ui/dialogs/About.h"

#include "ui/common/Icons.h"
#include "ui/common/Version.h"
#include "ui/dialogs/InfoWindowParts.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <qdrawutil.h>

namespace tarnelle::ui {

namespace {

// A panel with a lowered outer and a raised inner bevel, which QFrame's shapes cannot draw.
class BevelPanel : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(programIcon());
    setFont(sansSerif(8));
    setFixedSize(kClientWidth, kClientHeight);

    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ProgramIcon->setLineWidth(2);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setPixmap(programPixmap(32));
    ProgramIcon->setGeometry(8, 8, 36, 36);

    ProductName = makeLabel(Panel1, "ProductName", QStringLiteral("Tarnelle"), 87, 11);
    ProductName->setFont(sansSerif(12, true));
    ProductName->adjustSize();

    // Empty until the window first becomes active, which writes the version.
    Version = makeLabel(Panel1, "Version", QString(), 62, 31);
    Version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Version->resize(180, Version->fontMetrics().height());

    Label1
        = makeLabel(Panel1, "Label1", QStringLiteral("Written by the Tarnelle developers"), 10, 53);
    Label1->adjustSize();

    Copyright = makeLabel(Panel1, "Copyright",
        QStringLiteral("Copyright \u00A9 2026 the Tarnelle developers"), 10, 68);
    Copyright->adjustSize();

    Comments = makeLabel(Panel1, "Comments", QStringLiteral("Note:"), 10, 90);
    Comments->setFont(sansSerif(8, true));
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->resize(32, Comments->heightForWidth(32));

    memo1 = new QPlainTextEdit(Panel1);
    memo1->setObjectName(QStringLiteral("memo1"));
    memo1->setGeometry(43, 88, 231, 67);
    memo1->setFont(sansSerif(8));
    memo1->setPlainText(
        QStringLiteral("Tarnelle may be passed on to others free of charge, as long as it is "
                       "passed on unchanged and complete. Please send comments, questions and "
                       "bug reports to the issue tracker of the Tarnelle project."));
    makeReadOnlyNote(memo1);

    BitBtn1 = makeOkButton(this, "BitBtn1", QRect(111, 180, 75, 25));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(memo1, BitBtn1);
}

void TAboutBox::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    m_place.update(this, visible);
    if (opening)
        memo1->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
}

void TAboutBox::FormActivate()
{
    Version->setText(QStringLiteral("Version %1 -- %2")
                         .arg(QLatin1String(kProgramVersion), QLatin1String(kProgramDate)));
}

bool TAboutBox::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // A window manager may activate the window only after its first paint, or not at all when
    // another program holds the focus; the version must be on screen either way.
    FormActivate();
    QDialog::showEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // The note takes Enter like any text field, so an Enter from it must not close the box. On
    // the OK button the button itself handles Enter and never gets here. Esc closes it, as it
    // closes every box with nothing to cancel.
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tarnelle::ui
