// The main window's Edit menu (copy, select all, find, go to line) and the files dropped on it.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "ui/common/Application.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/view/FindBar.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <stdexcept>

namespace tarnelle::ui {

namespace {

// The menu owns the action it returns, and the action does nothing until buildEditMenu connects
// it. An empty QKeySequence, as Go to Report Page passes, leaves the item without a shortcut.
QAction *editItem(QMenu *menu, const char *name, const QString &caption, const QString &hint,
    const QKeySequence &shortcut)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    action->setShortcut(shortcut);
    return action;
}

// Ends the command by throwing the message as UTF-8. Callers rely on it not returning: the code
// after a refusal assumes the condition it tested. It belongs in handlers run through
// Application::runHandler.
[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

// The main menu, its Options entry, the preview and the central widget's layout must exist before
// this runs, as all are used here. It must itself run before setDocumentOpen, which enables or
// disables every action made here, and before a file is opened, which notifies the find bar.
void TMainForm::buildEditMenu()
{
    Edit1 = new QMenu(tr("&Edit"), MainMenu1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    MainMenu1->insertMenu(Options1->menuAction(), Edit1);
    Copy1 = editItem(Edit1, "Copy1", tr("&Copy"), tr("Copy the selected text"),
        QKeySequence(Qt::CTRL | Qt::Key_C));
    SelectAll1 = editItem(Edit1, "SelectAll1", tr("Select &All"), tr("Select the whole file"),
        QKeySequence(Qt::CTRL | Qt::Key_A));
    N6 = Edit1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    Find1 = editItem(Edit1, "Find1", tr("&Find..."), tr("Find text in the file"),
        QKeySequence(Qt::CTRL | Qt::Key_F));
    FindNext1 = editItem(
        Edit1, "FindNext1", tr("Find &Next"), tr("Find the next match"), QKeySequence(Qt::Key_F3));
    FindPrevious1 = editItem(Edit1, "FindPrevious1", tr("Find &Previous"),
        tr("Find the previous match"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    N7 = Edit1->addSeparator();
    N7->setObjectName(QStringLiteral("N7"));
    GoToLine1 = editItem(Edit1, "GoToLine1", tr("&Go to Line..."), tr("Go to a line by its number"),
        QKeySequence(Qt::CTRL | Qt::Key_G));
    GoToReportPage1 = editItem(Edit1, "GoToReportPage1", tr("Go to &Report Page..."),
        tr("Go to the first line of a page of the report"), QKeySequence());
    FindBar1 = new FindBar(*Memo1, centralWidget());
    centralWidget()->layout()->addWidget(FindBar1);

    // Turns a member function into a slot that runs it inside Application::runHandler, because an
    // exception must not escape into Qt's event loop. The handler is captured by value, since the
    // slot outlives this function.
    const auto guarded = [this](void (TMainForm::*handler)()) {
        return
            [this, handler] { Application::runHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(Copy1, &QAction::triggered, this, guarded(&TMainForm::Copy1Click));
    connect(SelectAll1, &QAction::triggered, this, guarded(&TMainForm::SelectAll1Click));
    connect(Find1, &QAction::triggered, this, guarded(&TMainForm::Find1Click));
    connect(FindNext1, &QAction::triggered, this, guarded(&TMainForm::FindNext1Click));
    connect(FindPrevious1, &QAction::triggered, this, guarded(&TMainForm::FindPrevious1Click));
    connect(GoToLine1, &QAction::triggered, this, guarded(&TMainForm::GoToLine1Click));
    connect(GoToReportPage1, &QAction::triggered, this, guarded(&TMainForm::GoToReportPage1Click));
}

void TMainForm::Copy1Click()
{
    Memo1->copy();
}

void TMainForm::SelectAll1Click()
{
    Memo1->selectAll();
}

void TMainForm::Find1Click()
{
    FindBar1->activate();
}

void TMainForm::FindNext1Click()
{
    FindBar1->findNext();
}

void TMainForm::FindPrevious1Click()
{
    FindBar1->findPrevious();
}

void TMainForm::GoToLine1Click()
{
    const auto document = Memo1->document();
    const std::size_t count = document ? document->lineCount() : 0;
    // No document and an empty file both end here, so the prompt below can't offer a range of 1 to
    // 0.
    if (count == 0)
        refuse(tr("The file has no lines to go to."));
    // Turns the typed number, counted from 1, into an index counted from 0. With 120 lines, " 120
    // " gives 119, while "0", "121" and "abc" give nothing. The range test comes before the
    // subtraction, which would wrap around for 0.
    const auto lineOf = [count](const QString &answer) -> std::optional<std::size_t> {
        bool isNumber = false;
        const qulonglong line = answer.trimmed().toULongLong(&isNumber);
        if (!isNumber || line < 1 || line > count)
            return std::nullopt;
        return std::size_t(line - 1);
    };
    // The proposed answer is the line where the selection ends, shown counting from 1. The check
    // returns an empty string for an answer it accepts and the message to show otherwise.
    const std::optional<QString> answer = m_dialogs.askText(this, tr("Go to Line"),
        tr("Line number (1 to %1):").arg(qulonglong(count)),
        QString::number(qulonglong(Memo1->selectionEnd().first) + 1),
        [&lineOf, count](const QString &text) {
            return lineOf(text) ? QString()
                                : tr("\"%1\" is not a line of this file. Enter a line number "
                                     "from 1 to %2.")
                                      .arg(text.trimmed())
                                      .arg(qulonglong(count));
        });
    if (!answer)
        return;
    // The dialog hands back text, so it is converted again by the same rule; only an index within
    // the file reaches lineLength and selectRange.
    const std::optional<std::size_t> index = lineOf(*answer);
    if (!index)
        return;
    // The whole line, with the cursor at its start so that a long line shows its beginning;
    // off screen it comes to the middle of the view, with what surrounds it.
    Memo1->selectRange(
        *index, Memo1->lineLength(*index), *index, 0, PreviewView::Placement::Centre);
    Memo1->setFocus();
}

// Qt delivers a drop only if the drag was accepted on entering.
void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything with file names is taken, so that what cannot be opened gets its message.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    // The list is copied because the mime data belongs to the drag, which is over when the queued
    // call runs.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // After the drag has ended: a message box must not run inside the drag's own loop.
    QMetaObject::invokeMethod(
        this, [this, urls] { Application::runHandler([this, &urls] { dropFiles(urls); }); },
        Qt::QueuedConnection);
}

// Each refusal throws before openFile, so the file already open stays as it was. A path that
// doesn't exist is not a folder and goes on to openFile.
void TMainForm::dropFiles(const QList<QUrl> &urls)
{
    if (urls.size() != 1)
        refuse(tr("Drop one file at a time: %1 were dropped.").arg(urls.size()));
    // first() needs a list that isn't empty; the count test above also turns away a drop of no
    // files.
    const QUrl &url = urls.first();
    if (!url.isLocalFile())
        refuse(tr("Cannot open \"%1\": only files on this computer can be opened.")
                   .arg(url.toDisplayString()));
    const QString fileName = url.toLocalFile();
    if (QFileInfo(fileName).isDir())
        refuse(tr("Cannot open \"%1\": it is a folder. Drop a file.").arg(fileName));
    // The program the file was dragged from may still be the active one, and openFile gives the
    // keyboard focus to the preview in this window.
    activateWindow();
    openFile(fileName);
}

} // namespace tarnelle::ui
