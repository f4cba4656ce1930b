#pragma once

// What the preview's sources share.

#include "document/Encoding.h"

#include <QProgressDialog>
#include <QString>

#include <memory>
#include <string>

namespace tarnelle::ui::preview {

inline constexpr int kMargin = 3; // pixels left of the text, and right of the widest line
inline constexpr int kBarMax = 1 << 30; // beyond this a scroll bar is scaled
// Documents this small get their widest line measured exactly when they are set; larger ones
// get an estimate from the index, refined by every line painted.
inline constexpr std::size_t kMeasureAllLines = 5000;
inline constexpr std::uint64_t kMeasureAllBytes = 1 << 20;
// Lines up to this many bytes are read and laid out whole; longer ones a piece at a time.
inline constexpr std::uint64_t kWholeLineBytes = std::uint64_t { 64 } * 1024;
// A piece of a long line starts at a multiple of this many columns, and reaches this far on
// either side of what is shown.
inline constexpr qint64 kPieceStep = 1024;
// Columns between two checkpoints of a long UTF-8 line.
inline constexpr qint64 kCheckpointEvery = 4096;
// How far a double-click looks for the ends of a word.
inline constexpr qint64 kWordReach = 4096;
// How much of a line a copy reads at a time.
inline constexpr qint64 kCopyPiece = 1 << 20;
inline constexpr std::size_t kCopyProgressEvery = 1024; // lines
// A writer's many small writes are taken in together, this long after the first.
inline constexpr int kFollowDelayMs = 100;

inline QString placeholderText()
{
    return QStringLiteral("<Select file to print>");
}

QString decodeLine(const std::string &bytes, document::Encoding encoding);

// What is painted for a line, one character for one so that columns on screen are columns in
// the text: control characters (NUL, tab, escape, C1 controls, and the Unicode line and
// paragraph separators that would break the line) become blanks, and the soft hyphen, which Qt
// would draw with no width, the font's hyphen.
QString displayText(QString text);

bool isWordCharacter(QChar c);

// Shows the progress of long work in a small window once the pump says it is taking a while.
class ProgressWindow
{
public:
    ProgressWindow(QWidget *parent, QString label)
        : m_parent(parent)
        , m_label(std::move(label))
    { }

    void show(qint64 done, qint64 total)
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, 1000, m_parent);
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
        }
        m_dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    }

private:
    QWidget *m_parent;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace tarnelle::ui::preview
