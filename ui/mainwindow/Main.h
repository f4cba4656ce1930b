#pragma once

#include "document/FormatKeys.h"
#include "print/FitPlan.h"
#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "settings/RecentFormats.h"
#include "ui/options/Options.h"
#include "ui/options/PrintFile.h"
#include "ui/printing/Paper.h"

#include <QFont>
#include <QMainWindow>
#include <QMargins>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QStatusBar;
class QToolButton;
class QUrl;

namespace tarnelle::settings {
class IniFile;
}

namespace tarnelle::ui {

class Dialogs;
class FindBar;
class PreviewView;
class ReportPageCount;
struct PageSetup;
struct PreviewSource;
struct PrintTarget;
class TPrintPreview;

// What the open dialog keeps between runs of it.
struct OpenDialogState
{
    QString InitialDir;
    QString FileName;
    QStringList Filter;
};

// What the font dialog starts from: the preview font's name, size and style, and whether it
// lists fixed-pitch fonts only.
struct FontDialogState
{
    QFont Font;
    bool FixedPitchOnly = true;
};

// How a measuring of the lines for the print layout goes: in the background while the user works
// on (the window's own), holding input back (a job's, which has its own progress window), or in
// a window of its own with Cancel (for a preview, which cannot show pages without it).
enum class LayoutWait : std::uint8_t { Background, Job, Cancellable };

// The main window. It holds the options as a value (the saved ones and the command line's over
// them) and shows it: the menu check marks, the orientation button's caption and the preview's
// font follow the value, and each handler edits the value and shows it again. The preview holds
// the document. Each control's member name is also its object name.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // `printer` is the application's one printer object; `settingsPath` the settings file read
    // now and written when the window closes.
    TMainForm(Dialogs &dialogs, QPrinter &printer, const QString &settingsPath,
        QWidget *parent = nullptr);
    ~TMainForm() override;

    // The text of a status bar panel (0 activity, 1 line count, 2 font description, 3 the format
    // the open file was read in, 4 the line the user is at) and the width FormResize gave it.
    QString panelText(int panel) const;
    int panelWidth(int panel) const;
    QString settingsPath() const;
    // The print orientation the window holds; the orientation button's caption shows it.
    QPageLayout::Orientation orientation() const;
    // Whether a paper was chosen in Print Setup, in this run or an earlier one.
    bool paperChosen() const { return m_saved.paper.has_value(); }
    // What prints: the saved options with the command line's over them.
    Options options() const { return withOverride(m_saved, m_run); }
    // What the window writes back when it closes, but for the frame it then has.
    const Options &savedOptions() const { return m_saved; }

    // Opens a file named on the command line or dropped on the window, as the Open command
    // opens the file chosen in its dialog: in the format remembered for it, where `override`
    // (the command line's) does not say otherwise. Errors travel to the caller; a file that
    // opened only in part opens, and its problem is shown as a warning afterwards.
    void openFile(const QString &fileName, const document::PartialChoice &override = {});

    // Prints the open document on the printer as it is set up now (its page range included),
    // with the window's options and font: the Print command once its dialog is confirmed.
    // Errors travel to the caller. Returns what the user is told after "Printing completed.".
    print::JobNotes printOpenedDocument();

    // The options a job over the open document prints with: the control codes option and the
    // carriage control chosen for it, the form, the line numbers. The print, the preview and the
    // fit of the font to the page all take them from here.
    print::PrintOptions printOptions() const;
    // The carriage control and the form the open file prints with: those Report Format set for
    // it (Auto and the settings' form for a file it set none for), under the command line's.
    print::ControlChoice controlChoice() const { return options().fileLayout.control; }
    print::Form printForm() const { return options().fileLayout.form; }
    // The banded paper jobs print on: the tint the Bands menu has checked, and the lines of a
    // band the Report Format dialog sets.
    print::Bands printBands() const;
    // The command line's options, for this run; see PrintOverride. Before a file opens.
    void overridePrintOptions(const PrintOverride &override);
    // Which of Fit Width and Fit Page is checked, if either.
    FitChoice fitChoice() const;
    // The orientation the next job prints in: with Fit Page, unless the user chose one in this
    // run, the one the document's widest line asks for; else the window's.
    QPageLayout::Orientation printedOrientation() const;

    QWidget *Panel1 = nullptr;
    QToolButton *OpenBitBtn = nullptr;
    QToolButton *SetupBitBtn = nullptr;
    QToolButton *PrintBitBtn = nullptr;
    QToolButton *PrintPreviewBitBtn = nullptr;
    QToolButton *FontBitBtn = nullptr;
    QToolButton *MainframeControlCodesSB = nullptr;
    QToolButton *PrintLineNumbersSB = nullptr;
    QPushButton *OrienBitBtn = nullptr;
    QToolButton *CloseBitBtn = nullptr;
    PreviewView *Memo1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    OpenDialogState OpenDialog1;
    FontDialogState FontDialog1;

    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *SaveAsText1 = nullptr;
    QAction *N1 = nullptr;
    QAction *PrintSetup1 = nullptr;
    QAction *PrintPreview1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Options1 = nullptr;
    QAction *Font1 = nullptr;
    QAction *ShowFixedPitchFontsOnly = nullptr;
    QAction *N4 = nullptr;
    QAction *PortraitOrientation1 = nullptr;
    QAction *LandscapeOrientation1 = nullptr;
    QActionGroup *OrientationGroup = nullptr; // the two orientation items: one is checked
    QAction *FitWidth1 = nullptr;
    QAction *FitPage1 = nullptr;
    QActionGroup *FitGroup = nullptr; // Fit Width and Fit Page: one of them or neither is checked
    QAction *N5 = nullptr;
    QAction *HeadersFooters1 = nullptr;
    QAction *MainframeControlCodes1 = nullptr;
    QAction *PrintLineNumbers1 = nullptr;
    QAction *N8 = nullptr;
    QAction *ReportFormat1 = nullptr;
    QAction *N9 = nullptr;
    QMenu *Bands1 = nullptr;
    QAction *BandsNone1 = nullptr;
    QAction *BandsGreen1 = nullptr;
    QAction *BandsBlue1 = nullptr;
    QAction *BandsGrey1 = nullptr;
    QActionGroup *BandsGroup = nullptr; // the four tints: one is checked
    QAction *ShowBandsInView1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *SelectAll1 = nullptr;
    QAction *N6 = nullptr;
    QAction *Find1 = nullptr;
    QAction *FindNext1 = nullptr;
    QAction *FindPrevious1 = nullptr;
    QAction *N7 = nullptr;
    QAction *GoToLine1 = nullptr;
    QAction *GoToReportPage1 = nullptr;
    FindBar *FindBar1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Contents1 = nullptr;
    QAction *N3 = nullptr;
    QAction *About1 = nullptr;

public slots:
    void OpenBitBtnClick();
    void SetupBitBtnClick();
    void PrintBitBtnClick();
    void PrintPreview1Click();
    void CloseBitBtnClick();
    void FontBitBtnClick();
    void ShowFixedPitchFontsOnlyClick();
    void PortraitOrientation1Click();
    void LandscapeOrientation1Click();
    void OrienBitBtnClick();
    void MainframeControlCodes1Click();
    void MainframeControlCodesSBClick();
    void PrintLineNumbers1Click();
    void PrintLineNumbersSBClick();
    void FitWidth1Click();
    void FitPage1Click();
    void HeadersFooters1Click();
    void Contents1Click();
    void About1Click();
    void Copy1Click();
    void SelectAll1Click();
    void Find1Click();
    void FindNext1Click();
    void FindPrevious1Click();
    void GoToLine1Click();
    void GoToReportPage1Click();
    void ReportFormat1Click();
    void BandsNone1Click();
    void BandsGreen1Click();
    void BandsBlue1Click();
    void BandsGrey1Click();
    void ShowBandsInView1Click();
    void SaveAsText1Click();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildPanel();
    void buildMenu();
    void buildOptionsMenu();
    // The Bands submenu of Options, and Show Bands in View after it.
    void buildBandsMenu();
    void buildStatusBar();
    void connectCommands();
    void buildEditMenu();
    void dropFiles(const QList<QUrl> &urls);

    void FormCreate(const QString &settingsPath);
    void FormActivate();
    void FormResize();
    void FormClose();

    void LoadSettings();
    void SaveSettings();
    // Sets every control that shows an option from the value: the check marks, the tool
    // buttons, the orientation's caption and the printer's orientation, the view's font and
    // bands.
    void showOptions();
    void showFont();
    void showOrientation();
    void ShowFontDescription();
    // The font panel's text for the preview font in `style`, followed by `printedNote`.
    QString fontDescription(const QString &style, const QString &printedNote) const;
    // The longest text each of panels 2 to 4 holds, for the preview font; panel 1 takes its own.
    QString widestPanelText(int panel) const;
    void SetPrinterOrientation(QPageLayout::Orientation orientation);
    void applySavedFrame();
    // An orientation the user chose in this run.
    void chooseOrientation(print::Orientation orientation);
    // A dialog may have turned the page: the window takes the printer's orientation as its own.
    void followPrinterOrientation();
    // The fit the user checked in the menu.
    void chooseFit();
    // A change of the font or the fit: the size the last plan printed in is no longer shown.
    void forgetPrintedSize();
    // The printer in the orientation the plan in force prints in, or in the window's.
    void turnToPrintedOrientation();
    print::PrintOptions reportOptions() const;

    // The commands that need a document (the Print and Print Preview buttons, Print, Print
    // Preview, Copy, Select All, Find, Find Next, Find Previous, Go to Line, Go to Report Page),
    // on once one is open.
    void setDocumentOpen(bool open);
    // The mainframe control codes option the user set with the M button or its menu item.
    void chooseControlCodes(bool on);
    // The line numbers option the user set with the # button or its menu item.
    void chooseLineNumbers(bool on);
    // A tint chosen in the menu: kept over the command line's, and shown in the print preview.
    void chooseBandTint(print::BandTint tint);
    // The view shows the bands a job prints while Show Bands in View is on.
    void showBandsInView();

    void setPanelText(int panel, const QString &text);
    void showLineCount();
    void showPlace();
    // The report's own pages, counted in the background for the document the view shows, read
    // as the options say; counted again when the document or those options change.
    void countReportPages();
    // The line the user is at, from 0: the one the line panel shows.
    std::size_t placeLine() const;
    void showReloaded();
    void showFormat();
    // Opens the file with exactly this choice, and prints it with this carriage control and form;
    // shows it and tells of its problem, if any.
    void openWithChoice(
        const QString &fileName, const document::FormatChoice &choice, const FileLayout &layout);

    // Page set-up: the header and footer lines, and the print font fit to width makes. A job
    // passes the target it prints on, so that fit to width measures on it rather than look the
    // printer and the font's file up again.
    PageSetup pageSetupForPrint(PrintTarget &target);
    // True once planned; false when the user stopped it, started it anew or closed the window.
    bool printLayoutChanged(
        PrintTarget *target = nullptr, LayoutWait wait = LayoutWait::Background);
    std::optional<print::FitPlan> planLayout(PrintTarget *target, LayoutWait wait);
    // Each measuring pass has a number; a pass goes on only while it is the latest.
    std::uint64_t m_layoutPass = 0;
    bool m_layoutMeasured = false; // the latest pass ran to its end
    void updatePreview();
    PreviewSource previewSource() const;
    void printFromPreview(long page);
    print::PageFacts pageFacts() const;
    TPrintPreview *m_preview = nullptr;
    std::optional<long> m_previewPage; // the page the preview shows, while it prints
    QString printedSizeNote() const;
    // The job as the window last planned it: what the status bar, the preview and the page count
    // show, and the orientation the printer stands in. Kept while a new one is made.
    std::optional<print::FitPlan> m_plan;
    // The options as the settings file keeps them, the open file's carriage control and form
    // with them; and the command line's, each of which goes once the user sets the same thing in
    // the window.
    Options m_saved;
    PrintOverride m_run;
    std::unique_ptr<ReportPageCount> m_reportPages;

    Dialogs &m_dialogs;
    QPrinter &m_printer;
    std::unique_ptr<settings::IniFile> SettingsFile;
    QString m_settingsPath;
    static constexpr int kLinePanel = 4;
    QLabel *m_panels[5] = {};
    // Panel 0 gives up its room first: this much it keeps, where the window is wide enough.
    static constexpr int kActivityLeast = 80;
    // What the status bar's size grip and the gaps between its panels take.
    static constexpr int kStatusGaps = 50;
    static constexpr int kLeastPanel = 50;
    bool m_activated = false;
    // The file the preview shows, as it was named; empty until one is open.
    QString openedFile() const;
    QRect m_savedFrame;
    QMargins m_appliedMargins;
    bool m_frameShown = false;
    bool m_frameApplied = false;
};

// The main window's caption for an opened file: the name as on disk; on Windows, where case does
// not tell files apart, with the letters A to Z lowered.
QString captionForFile(const QString &fileName);

} // namespace tarnelle::ui
