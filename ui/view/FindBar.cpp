/*
 * Runs a text search over the document shown in the preview and selects what it finds there.
 * Buttons, Enter in the text field and outside callers all end in one search routine, which starts
 * from the preview's current selection, so repeated searches walk from match to match. While it
 * runs, the search reports its progress through a callback, and the callback's answer tells it
 * whether to go on. The outcome is either a new selection in the preview or a message in the bar,
 * and that message lasts until the text is edited, a file is opened or a later search replaces it.
 */
#include "ui/view/FindBar.h"

#include "document/Search.h"
#include "ui/common/Application.h"
#include "ui/common/ProgressPump.h"
#include "ui/view/PreviewView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QToolButton>

#include <memory>

namespace tarnelle::ui {

using document::SearchDirection;
using document::SearchResult;

namespace {

// The progress of a long search: quiet for half a second, then a window with a bar and a Cancel
// button, the one window that takes input until the search ends.
class SearchProgressWindow
{
public:
    explicit SearchProgressWindow(QWidget *parent)
        : m_parent(parent)
        , m_pump([this](qint64 done, qint64 total) { show(done, total); })
    { }

    // False once the user cancelled.
    bool step(std::uint64_t done, std::uint64_t total)
    {
        m_pump.step(static_cast<qint64>(done), static_cast<qint64>(total));
        // Until the dialog exists there is nothing to cancel, so the search goes on.
        return !(m_dialog && m_dialog->wasCanceled());
    }

private:
    void show(qint64 done, qint64 total)
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(
                FindBar::tr("Searching..."), FindBar::tr("Cancel"), 0, 1000, m_parent);
            m_dialog->setWindowTitle(FindBar::tr("Find"));
            m_dialog->setWindowModality(Qt::WindowModal);
            // QProgressDialog would otherwise hold itself back by its own estimate of the time
            // left; the pump has already done the waiting.
            m_dialog->setMinimumDuration(0);
            // By default the dialog resets and hides itself on reaching its maximum. Here it stays
            // up until this object is destroyed.
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->show();
            m_pump.letThrough(m_dialog.get());
        }
        // Scaled to the dialog's 0 to 1000, since the 64-bit counts may not fit its int range:
        // 3,000,000 of 12,000,000 gives 250. A total of zero shows as 0 instead of dividing by it.
        m_dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    }

    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    ProgressPump m_pump; // goes first, while the dialog still stands
};

QToolButton *barButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(PreviewView &preview, QWidget *parent)
    : QWidget(parent)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);

    auto *label = new QLabel(tr("Find:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(160);
    m_text->installEventFilter(this);
    label->setBuddy(m_text);
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_next = barButton(this, tr("Next"), tr("Find the next match (F3)"));
    m_previous = barButton(this, tr("Previous"), tr("Find the previous match (Shift+F3)"));
    m_close = barButton(this, QStringLiteral("\u2715"), tr("Close the find bar (Esc)"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("FindMessage"));

    layout->addWidget(label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_message, 2);
    layout->addWidget(m_close);

    connect(m_next, &QToolButton::clicked, this,
        [this] { Application::runHandler([this] { findNext(); }); });
    connect(m_previous, &QToolButton::clicked, this,
        [this] { Application::runHandler([this] { findPrevious(); }); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        m_preview.setFocus();
    });
    // textEdited fires for the user's typing only, not for setText. A message about the former
    // text would no longer apply.
    connect(m_text, &QLineEdit::textEdited, this, [this] { setMessage({}); });
    // An explicit hide keeps the bar closed when its parent is shown; activate() opens it.
    hide();
}

void FindBar::activate()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, while Enter searches for it again.
    m_text->selectAll();
}

void FindBar::findNext()
{
    find(SearchDirection::Forward);
}

void FindBar::findPrevious()
{
    find(SearchDirection::Backward);
}

void FindBar::fileOpened()
{
    // What the bar said was about the file before.
    setMessage({});
}

QString FindBar::message() const
{
    return m_message->text();
}

void FindBar::setMessage(const QString &text)
{
    m_message->setText(text);
}

void FindBar::find(SearchDirection direction)
{
    const QString text = m_text->text();
    const auto document = m_preview.document();
    // With nothing to search for or in, the bar opens with the cursor in its text field, so a find
    // while it is hidden brings it up.
    if (text.isEmpty() || !document) {
        activate();
        return;
    }
    // Going forward from the selection's end steps past the match just found, and going backward
    // from its start does the same. With columns 5 to 9 of a line selected, the next search starts
    // at 9 and the previous one at 5.
    const auto [line, column] = direction == SearchDirection::Forward ? m_preview.selectionEnd()
                                                                      : m_preview.selectionStart();
    SearchResult result;
    {
        // This block ends the wait cursor and the progress window before the result is shown.
        WaitCursor wait;
        SearchProgressWindow progress(window());
        result = document::findText(*document, text.toStdString(), m_matchCase->isChecked(),
            { line, column }, direction, [&progress](std::uint64_t done, std::uint64_t total) {
                return progress.step(done, total);
            });
    }
    switch (result.status) {
    // A cancelled or failed search returns before selectRange, so the preview's selection stays as
    // it was.
    case SearchResult::Status::Cancelled:
        setMessage(tr("Search cancelled."));
        return;
    case SearchResult::Status::NotFound:
        setMessage(tr("\"%1\" was not found.").arg(text));
        return;
    case SearchResult::Status::Found:
        break;
    }
    const document::SearchMatch &match = result.match;
    m_preview.selectRange(match.from.line, match.from.column, match.to.line, match.to.column,
        PreviewView::Placement::Centre);
    if (!match.wrapped)
        setMessage({});
    else if (direction == SearchDirection::Forward)
        setMessage(tr("Passed the end of the file; found from the start."));
    else
        setMessage(tr("Passed the start of the file; found from the end."));
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        m_preview.setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // With nothing selected in the text, the copy key copies what the search selected in the
    // preview, not nothing.
    if (watched == m_text && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)
        && !m_text->hasSelectedText()) {
        // Left unaccepted, the override lets Qt go on to match the key as a shortcut. Returning
        // true keeps the line edit from seeing the event and claiming the key for itself.
        event->ignore();
        return true;
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the one on the keypad. Shift turns the search backward, and returning true
        // keeps the key from the line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool backward = key->modifiers() & Qt::ShiftModifier;
            Application::runHandler([this, backward] { backward ? findPrevious() : findNext(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnelle::ui
