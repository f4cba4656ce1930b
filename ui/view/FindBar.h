#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarnelle::document {
enum class SearchDirection;
}

namespace tarnelle::ui {

class PreviewView;

// The find bar below the preview: a text, "Match case", next and previous. A search runs
// through the file on disk from the preview's selection (forward from its end, backward from its
// start), wraps around at the end of the file, and selects the match in the preview. One that
// takes more than half a second shows its progress in a window with a Cancel button; meanwhile
// the other windows take no input.
//
// Enter searches forward, Shift+Enter backward, Esc closes the bar.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(PreviewView &preview, QWidget *parent = nullptr);

    // Shows the bar with the focus in its text, all of it selected.
    void activate();

    // Search for the bar's text; with no text yet, they show the bar instead. Errors (the file
    // changed on disk) travel to the caller.
    void findNext();
    void findPrevious();

    // Another file is open: what was said of the last one goes.
    void fileOpened();

    // What the last search said: empty after a plain match.
    QString message() const;

    QLineEdit *textEdit() const { return m_text; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(document::SearchDirection direction);
    void setMessage(const QString &text);

    PreviewView &m_preview;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace tarnelle::ui
