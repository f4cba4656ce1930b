#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "document/PageModeRecords.h"
#include "settings/IniFile.h"
#include "ui/common/Application.h"
#include "ui/common/Icons.h"
#include "ui/common/Version.h"
#include "ui/mainwindow/ReportPageCount.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace tarnelle::ui {

namespace {

// "v1.3", as the caption shows it.
QString programVersion()
{
    return QLatin1String("v") + QLatin1String(kProgramVersion);
}

// A status bar panel that shows the start of a text too long for it, ending in an ellipsis; its
// tooltip has the whole text.
class StatusPanel : public QLabel
{
public:
    explicit StatusPanel(QWidget *parent)
        : QLabel(parent)
    { }

protected:
    void paintEvent(QPaintEvent * /*event*/) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect room = contentsRect().adjusted(indentWidth(), 0, 0, 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(
            &painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }

private:
    // A framed label's text starts half an "x" in, as QLabel places it.
    int indentWidth() const
    {
        return indent() >= 0 ? indent() : fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    }
};

// The width a framed panel needs to show `text` whole, as far from its right edge as from its
// left.
int neededWidth(const QLabel &panel, const QString &text)
{
    const QFontMetrics metrics = panel.fontMetrics();
    const int indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    return metrics.horizontalAdvance(text) + 2 * indent + 2 * panel.frameWidth();
}

// Widths for panels that need `needs`, in `room`: each what it needs when all fit, else each
// at least `least` and the rest shared in proportion to what they need beyond it.
std::vector<int> shareOut(const std::vector<int> &needs, int room, int least)
{
    int total = 0;
    for (const int need : needs)
        total += need;
    if (total <= room)
        return needs;
    const int spare = std::max(0, room - least * int(needs.size()));
    int beyond = 0;
    for (const int need : needs)
        beyond += std::max(0, need - least);
    std::vector<int> widths;
    for (const int need : needs) {
        const int share = beyond > 0 ? int(qint64(std::max(0, need - least)) * spare / beyond) : 0;
        widths.push_back(least + share);
    }
    return widths;
}

// Enter presses the tool bar's focused button, as Space does: the window has no default button,
// and the focus starts on a button, so Enter acts on the button the focus shows.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QAbstractButton *>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!button || !enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || key->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        if (button->isEnabled())
            button->click();
        return true;
    }
};

QToolButton *pictureButton(
    QWidget *parent, const char *name, int left, const QIcon &icon, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 2, 25, 25);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(false);
    return button;
}

// A sticky speed button: a click flips it; it never takes the focus.
QToolButton *speedButton(
    QWidget *parent, const char *name, int left, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 2, 25, 25);
    button->setText(caption);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption, const QString &hint)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    return action;
}

QAction *separator(QMenu *menu, const char *name)
{
    auto *action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TMainForm::TMainForm(
    Dialogs &dialogs, QPrinter &printer, const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent)
    , m_reportPages(std::make_unique<ReportPageCount>())
    , m_dialogs(dialogs)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tarnelle"));
    setWindowIcon(programIcon());
    buildPanel();
    buildMenu();
    buildStatusBar();
    buildEditMenu();
    connectCommands();
    setAcceptDrops(true);
    // Until the settings file is read: nothing to print, the options at their defaults.
    setDocumentOpen(false);
    showOptions();
    OpenBitBtn->setFocus();
    FormCreate(settingsPath);
}

TMainForm::~TMainForm() = default;

void TMainForm::buildPanel()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(29);
    // The tool buttons' captions use the window's own font.
    Panel1->setFont(QFont(QStringLiteral("System"), 10));

    OpenBitBtn = pictureButton(Panel1, "OpenBitBtn", 2, openFolderIcon(), tr("Open file"));
    SetupBitBtn = pictureButton(Panel1, "SetupBitBtn", 32, printerSetupIcon(), tr("Printer Setup"));
    PrintBitBtn = pictureButton(Panel1, "PrintBitBtn", 57, printIcon(), tr("Print"));
    PrintPreviewBitBtn = pictureButton(Panel1, "PrintPreviewBitBtn", 82, printPreviewIcon(),
        tr("See the pages as they will be printed"));
    FontBitBtn = pictureButton(Panel1, "FontBitBtn", 112, fontIcon(), tr("Select a font"));
    MainframeControlCodesSB = speedButton(Panel1, "MainframeControlCodesSB", 142,
        QStringLiteral("M"), tr("Use Mainframe Control Codes"));
    PrintLineNumbersSB = speedButton(
        Panel1, "PrintLineNumbersSB", 172, QStringLiteral("#"), tr("Print Line Numbers"));

    const std::string_view portrait = orientationName(print::Orientation::Portrait);
    OrienBitBtn
        = new QPushButton(QString::fromLatin1(portrait.data(), qsizetype(portrait.size())), Panel1);
    OrienBitBtn->setObjectName(QStringLiteral("OrienBitBtn"));
    OrienBitBtn->setGeometry(204, 2, 82, 25);
    OrienBitBtn->setToolTip(tr("Click to change printer orientation"));
    OrienBitBtn->setAutoDefault(false);

    CloseBitBtn = pictureButton(Panel1, "CloseBitBtn", 312, closeIcon(), tr("Exit application"));

    Memo1 = new PreviewView(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("Courier New"), 8));

    layout->addWidget(Panel1);
    layout->addWidget(Memo1, 1);
    setCentralWidget(central);

    auto *enter = new EnterPressesButton(this);
    for (QAbstractButton *button :
        { static_cast<QAbstractButton *>(OpenBitBtn), static_cast<QAbstractButton *>(SetupBitBtn),
            static_cast<QAbstractButton *>(PrintBitBtn),
            static_cast<QAbstractButton *>(PrintPreviewBitBtn),
            static_cast<QAbstractButton *>(FontBitBtn), static_cast<QAbstractButton *>(OrienBitBtn),
            static_cast<QAbstractButton *>(CloseBitBtn) })
        button->installEventFilter(enter);

    setTabOrder(OpenBitBtn, SetupBitBtn);
    setTabOrder(SetupBitBtn, PrintBitBtn);
    setTabOrder(PrintBitBtn, PrintPreviewBitBtn);
    setTabOrder(PrintPreviewBitBtn, FontBitBtn);
    setTabOrder(FontBitBtn, OrienBitBtn);
    setTabOrder(OrienBitBtn, CloseBitBtn);
}

void TMainForm::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(tr("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = menuItem(File1, "Open1", tr("&Open..."), tr("Open a file for printing"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveAsText1 = menuItem(
        File1, "SaveAsText1", tr("Save &As Text..."), tr("Save the report as a UTF-8 text file"));
    N1 = separator(File1, "N1");
    PrintSetup1 = menuItem(File1, "PrintSetup1", tr("Print &Setup..."), tr("Setup the printer"));
    PrintPreview1 = menuItem(File1, "PrintPreview1", tr("Print Pre&view..."),
        tr("See the pages as they will be printed"));
    Print1 = menuItem(File1, "Print1", tr("&Print"), tr("Print the current document"));
    Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = separator(File1, "N2");
    Exit1 = menuItem(File1, "Exit1", tr("E&xit"), tr("Exit this application"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    buildOptionsMenu();
    buildBandsMenu();

    Help1 = MainMenu1->addMenu(tr("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = menuItem(Help1, "Contents1", tr("&Help"), tr("Display Help"));
    Contents1->setShortcut(QKeySequence(QKeySequence::HelpContents));
    N3 = separator(Help1, "N3");
    About1 = menuItem(Help1, "About1", tr("&About..."), tr("About this application"));
}

void TMainForm::buildOptionsMenu()
{
    Options1 = MainMenu1->addMenu(tr("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    Font1 = menuItem(Options1, "Font1", tr("&Font..."), tr("Select a font"));
    ShowFixedPitchFontsOnly = menuItem(Options1, "ShowFixedPitchFontsOnly",
        tr("&Show Fixed Pitch Fonts Only"), tr("Display only fixed pitch fonts in font dialog"));
    ShowFixedPitchFontsOnly->setCheckable(true);
    ShowFixedPitchFontsOnly->setChecked(true);
    N4 = separator(Options1, "N4");
    PortraitOrientation1 = menuItem(Options1, "PortraitOrientation1",
        tr("&Portrait Print Orientation"), tr("Select portrait printing"));
    PortraitOrientation1->setCheckable(true);
    PortraitOrientation1->setChecked(true);
    LandscapeOrientation1 = menuItem(Options1, "LandscapeOrientation1",
        tr("&Landscape Print Orientation"), tr("Select landscape printing"));
    LandscapeOrientation1->setCheckable(true);
    OrientationGroup = new QActionGroup(this);
    OrientationGroup->setObjectName(QStringLiteral("OrientationGroup"));
    OrientationGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    OrientationGroup->addAction(PortraitOrientation1);
    OrientationGroup->addAction(LandscapeOrientation1);
    FitWidth1 = menuItem(Options1, "FitWidth1", tr("Fit &Width"),
        tr("Scale the print font down so the longest line fits the page"));
    FitWidth1->setCheckable(true);
    FitPage1 = menuItem(Options1, "FitPage1", tr("Fit Pa&ge"),
        tr("Scale the print font down so each report page prints on a sheet of its own"));
    FitPage1->setCheckable(true);
    FitGroup = new QActionGroup(this);
    FitGroup->setObjectName(QStringLiteral("FitGroup"));
    FitGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    FitGroup->addAction(FitWidth1);
    FitGroup->addAction(FitPage1);
    N5 = separator(Options1, "N5");
    HeadersFooters1 = menuItem(
        Options1, "HeadersFooters1", tr("&Headers / Footers..."), tr("Define headers and footers"));
    MainframeControlCodes1 = menuItem(Options1, "MainframeControlCodes1",
        tr("Use &Mainframe Control Codes"), tr("Enable mainframe control breaks when printing"));
    MainframeControlCodes1->setCheckable(true);
    PrintLineNumbers1 = menuItem(
        Options1, "PrintLineNumbers1", tr("Print Line &Numbers"), tr("Print line numbers"));
    PrintLineNumbers1->setCheckable(true);
    N8 = separator(Options1, "N8");
    ReportFormat1 = menuItem(Options1, "ReportFormat1", tr("Report Fo&rmat..."),
        tr("Choose the code page and the records the file is read with"));
    N9 = separator(Options1, "N9");
}

void TMainForm::buildBandsMenu()
{
    Bands1 = Options1->addMenu(tr("&Bands"));
    Bands1->setObjectName(QStringLiteral("Bands1"));
    Bands1->menuAction()->setObjectName(QStringLiteral("Bands1"));
    Bands1->menuAction()->setStatusTip(tr("Print on banded paper, lines tinted in turns"));
    BandsGroup = new QActionGroup(this);
    BandsGroup->setObjectName(QStringLiteral("BandsGroup"));
    BandsGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    const auto bandsItem = [this](const char *name, const QString &caption, const QString &hint,
                               print::BandTint tint) {
        QAction *item = menuItem(Bands1, name, caption, hint);
        item->setCheckable(true);
        item->setData(static_cast<int>(tint));
        BandsGroup->addAction(item);
        return item;
    };
    BandsNone1 = bandsItem(
        "BandsNone1", tr("&None"), tr("Print on plain white paper"), print::BandTint::None);
    BandsGreen1 = bandsItem(
        "BandsGreen1", tr("&Green"), tr("Print on green-banded paper"), print::BandTint::Green);
    BandsBlue1 = bandsItem(
        "BandsBlue1", tr("&Blue"), tr("Print on blue-banded paper"), print::BandTint::Blue);
    BandsGrey1 = bandsItem(
        "BandsGrey1", tr("G&rey"), tr("Print on grey-banded paper"), print::BandTint::Grey);
    BandsNone1->setChecked(true);
    ShowBandsInView1 = menuItem(Options1, "ShowBandsInView1", tr("Show Bands in &View"),
        tr("Band the lines in the window as they print"));
    ShowBandsInView1->setCheckable(true);
}

void TMainForm::buildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(19);
    for (int i = 0; i <= kLinePanel; ++i) {
        m_panels[i] = new StatusPanel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setMinimumWidth(kLeastPanel);
        // Panel 0 takes what the others leave; they have the widths FormResize gives.
        StatusBar1->addWidget(m_panels[i], i == 0 ? 1 : 0);
        if (i > 0)
            m_panels[i]->setFixedWidth(kLeastPanel);
    }
    m_panels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->installEventFilter(this);
}

// Menu items use `triggered` and the sticky buttons `clicked`: both come only from the user, so
// setting a check mark or a button from the program never runs a handler.
void TMainForm::connectCommands()
{
    // Every command runs guarded: its errors go to the error display and end only the command.
    const auto guarded = [this](void (TMainForm::*handler)()) {
        return
            [this, handler] { Application::runHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(OpenBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::OpenBitBtnClick));
    connect(Open1, &QAction::triggered, this, guarded(&TMainForm::OpenBitBtnClick));
    connect(SetupBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::SetupBitBtnClick));
    connect(PrintSetup1, &QAction::triggered, this, guarded(&TMainForm::SetupBitBtnClick));
    connect(PrintBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::PrintBitBtnClick));
    connect(Print1, &QAction::triggered, this, guarded(&TMainForm::PrintBitBtnClick));
    connect(PrintPreview1, &QAction::triggered, this, guarded(&TMainForm::PrintPreview1Click));
    connect(
        PrintPreviewBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::PrintPreview1Click));
    connect(CloseBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::CloseBitBtnClick));
    connect(Exit1, &QAction::triggered, this, guarded(&TMainForm::CloseBitBtnClick));
    connect(FontBitBtn, &QToolButton::clicked, this, guarded(&TMainForm::FontBitBtnClick));
    connect(Font1, &QAction::triggered, this, guarded(&TMainForm::FontBitBtnClick));
    connect(ShowFixedPitchFontsOnly, &QAction::triggered, this,
        guarded(&TMainForm::ShowFixedPitchFontsOnlyClick));
    connect(PortraitOrientation1, &QAction::triggered, this,
        guarded(&TMainForm::PortraitOrientation1Click));
    connect(LandscapeOrientation1, &QAction::triggered, this,
        guarded(&TMainForm::LandscapeOrientation1Click));
    connect(OrienBitBtn, &QPushButton::clicked, this, guarded(&TMainForm::OrienBitBtnClick));
    connect(MainframeControlCodes1, &QAction::triggered, this,
        guarded(&TMainForm::MainframeControlCodes1Click));
    connect(MainframeControlCodesSB, &QToolButton::clicked, this,
        guarded(&TMainForm::MainframeControlCodesSBClick));
    connect(
        PrintLineNumbers1, &QAction::triggered, this, guarded(&TMainForm::PrintLineNumbers1Click));
    connect(PrintLineNumbersSB, &QToolButton::clicked, this,
        guarded(&TMainForm::PrintLineNumbersSBClick));
    connect(FitWidth1, &QAction::triggered, this, guarded(&TMainForm::FitWidth1Click));
    connect(FitPage1, &QAction::triggered, this, guarded(&TMainForm::FitPage1Click));
    connect(HeadersFooters1, &QAction::triggered, this, guarded(&TMainForm::HeadersFooters1Click));
    connect(Contents1, &QAction::triggered, this, guarded(&TMainForm::Contents1Click));
    connect(About1, &QAction::triggered, this, guarded(&TMainForm::About1Click));
    connect(ReportFormat1, &QAction::triggered, this, guarded(&TMainForm::ReportFormat1Click));
    connect(SaveAsText1, &QAction::triggered, this, guarded(&TMainForm::SaveAsText1Click));
    connect(BandsNone1, &QAction::triggered, this, guarded(&TMainForm::BandsNone1Click));
    connect(BandsGreen1, &QAction::triggered, this, guarded(&TMainForm::BandsGreen1Click));
    connect(BandsBlue1, &QAction::triggered, this, guarded(&TMainForm::BandsBlue1Click));
    connect(BandsGrey1, &QAction::triggered, this, guarded(&TMainForm::BandsGrey1Click));
    connect(
        ShowBandsInView1, &QAction::triggered, this, guarded(&TMainForm::ShowBandsInView1Click));
    connect(Memo1, &PreviewView::documentGrown, this, &TMainForm::showLineCount);
    connect(Memo1, &PreviewView::placeChanged, this, &TMainForm::showPlace);
    connect(Memo1, &PreviewView::documentReloaded, this, &TMainForm::showReloaded);
    // A file that grew or was opened again has other lines: its pages are counted anew.
    connect(Memo1, &PreviewView::documentGrown, this, &TMainForm::countReportPages);
    connect(Memo1, &PreviewView::documentReloaded, this, &TMainForm::countReportPages);
    connect(m_reportPages.get(), &ReportPageCount::progressed, this, &TMainForm::showPlace);
    // The view's bands start again at each report page, as the paper's do at each sheet.
    Memo1->setBandStart([this](std::size_t line) -> std::optional<std::uint64_t> {
        const std::optional<long> page = m_reportPages->pageOf(line);
        if (!page)
            return std::nullopt;
        return m_reportPages->firstLine(*page);
    });
    connect(
        m_reportPages.get(), &ReportPageCount::progressed, Memo1, &PreviewView::bandStartsFound);
}

QString TMainForm::panelText(int panel) const
{
    return m_panels[panel] ? m_panels[panel]->text() : QString();
}

int TMainForm::panelWidth(int panel) const
{
    return m_panels[panel] ? m_panels[panel]->minimumWidth() : 0;
}

// Where the user is in the file, as pagers show it: the cursor's line while there is a
// selection (the end being extended), else the line at the top of the view.
std::size_t TMainForm::placeLine() const
{
    return Memo1->hasSelection() ? Memo1->cursorLine() : Memo1->firstVisibleLine();
}

namespace {

// Digits in groups of three, apart, as a long count reads best.
// Grouped as the notes of a job group record numbers and offsets.
QString groupedDigits(qulonglong number)
{
    return QString::fromStdString(document::groupedDigits(number));
}

// The line panel's text: the line, and the report page it is on of how many when they are
// counted.
QString placeText(qulonglong line, const QString &page = {}, const QString &pages = {})
{
    QString text = TMainForm::tr("Line %1").arg(groupedDigits(line));
    if (!page.isEmpty())
        text += TMainForm::tr(" \u00b7 Report page %1 of %2").arg(page, pages);
    return text;
}

} // namespace

// The line, and the report page it is on of how many: each shows as "\u2026" until the count in
// the background has found it.
void TMainForm::showPlace()
{
    const auto document = Memo1->document();
    if (!document) {
        setPanelText(kLinePanel, {});
        return;
    }
    const std::size_t line = placeLine();
    if (!m_reportPages->active()) {
        setPanelText(kLinePanel, placeText(line + 1));
        return;
    }
    const QString unknown = QStringLiteral("\u2026");
    // Options or lines the count is not of yet: it starts again at once.
    const bool current = m_reportPages->isOf(document.get(), document->lineCount(), printOptions());
    const std::optional<long> page = current ? m_reportPages->pageOf(line) : std::optional<long>();
    setPanelText(kLinePanel,
        placeText(line + 1, page ? groupedDigits(qulonglong(*page)) : unknown,
            current && m_reportPages->done() ? groupedDigits(qulonglong(m_reportPages->count()))
                                             : unknown));
}

void TMainForm::setPanelText(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
    // A text longer than the longest one its panel was sized for makes room for itself.
    if (panel > 0 && neededWidth(*m_panels[panel], text) > m_panels[panel]->width())
        FormResize();
    // A text longer than its panel (a job's notes) can still be read whole.
    m_panels[panel]->setToolTip(text);
}

bool TMainForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Menu hints are kept with the items but never shown: the status bar has panels.
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        applySavedFrame();
        break;
    case QEvent::Close:
        // A measuring pass in the background stops at its next step.
        ++m_layoutPass;
        break;
    case QEvent::WindowActivate:
        applySavedFrame();
        if (!m_activated) {
            m_activated = true;
            FormActivate();
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusBar1 && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormActivate()
{
    // A file named on the command line may be open before the window is first active.
    const QString file = openedFile();
    setWindowTitle(file.isEmpty() ? QStringLiteral("Tarnelle (%1)").arg(programVersion())
                                  : captionForFile(file));
    ShowFontDescription();
}

// Panels 1 to 4 are as wide as the longest texts they hold (the line count as its own), and panel
// 0, the activity, has the rest, showing what fits of a long message. Where that is too little, the
// line and format panels keep their widths longest, then the line count, then the font; a window
// too narrow for those shares the room out.
void TMainForm::FormResize()
{
    std::vector<int> needs;
    for (int i = 1; i <= kLinePanel; ++i)
        needs.push_back(std::max(neededWidth(*m_panels[i], widestPanelText(i)),
            neededWidth(*m_panels[i], m_panels[i]->text())));
    const int room = StatusBar1->width() - kStatusGaps - kActivityLeast;
    const int kept = needs[0] + needs[2] + needs[3];
    std::vector<int> widths = needs;
    if (kept + kLeastPanel <= room)
        widths[1] = std::min(needs[1], room - kept);
    else
        widths = shareOut(needs, room, kLeastPanel);
    for (int i = 1; i <= kLinePanel; ++i)
        m_panels[i]->setFixedWidth(widths[std::size_t(i - 1)]);
}

QString TMainForm::widestPanelText(int panel) const
{
    switch (panel) {
    case 2:
        return fontDescription(QStringLiteral("Bold Italic"),
            tr(", prints at %1 Point").arg(QString::number(Memo1->font().pointSizeF(), 'f', 1)));
    case 3:
        return QStringLiteral(
            "EBCDIC 1148 \u00b7 VB \u00b7 ASA codes + and 2\u2013C print as text");
    case kLinePanel:
        return placeText(4511135, QStringLiteral("82 021"), QStringLiteral("82 023"));
    default:
        return {};
    }
}

QString captionForFile(const QString &fileName)
{
#if defined(Q_OS_WIN)
    // Where case does not tell files apart, one file has one caption, whatever case it was
    // named in: A to Z lowered.
    QString shown = fileName;
    for (QChar &c : shown) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
#else
    // Elsewhere case tells files apart: a lowered name may name another file, or none.
    const QString &shown = fileName;
#endif
    return QStringLiteral("Tarnelle (%1) - [%2]").arg(programVersion(), shown);
}

} // namespace tarnelle::ui
