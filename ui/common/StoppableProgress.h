#pragma once

#include "ui/common/ProgressPump.h"

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarnelle::ui {

// The progress of long work the user may stop (a print, an export): quiet for half a second,
// then a window with a bar and a Cancel button. Cancel, Esc in any of the program's windows and
// a window's close box stop the work. Work without a window on screen (from the command line)
// shows nothing.
class StoppableProgress
{
public:
    using Label = std::function<QString()>;

    // `label` gives the window's text at each step; `widestLabel`, when given, the longest text
    // the work can show, which sizes the window once so it does not grow as the work goes.
    StoppableProgress(
        QWidget &parent, QString objectName, QString title, Label label, Label widestLabel = {});

    // Shows the progress now and then; true once the user asked to stop.
    bool step(qint64 done, qint64 total);

    // The window the user asked to close while the work ran.
    QWidget *closing() const { return m_closing; }

private:
    void show(qint64 done, qint64 total);

    QWidget &m_parent;
    QString m_objectName;
    QString m_title;
    Label m_label;
    Label m_widestLabel;
    bool m_stopped = false;
    QPointer<QWidget> m_closing;
    std::unique_ptr<QProgressDialog> m_dialog;
    ProgressPump m_pump; // goes first, while the dialog still stands
};

} // namespace tarnelle::ui
