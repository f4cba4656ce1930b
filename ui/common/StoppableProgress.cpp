#include "ui/common/StoppableProgress.h"

#include <utility>

namespace tarnelle::ui {

StoppableProgress::StoppableProgress(
    QWidget &parent, QString objectName, QString title, Label label, Label widestLabel)
    : m_parent(parent)
    , m_objectName(std::move(objectName))
    , m_title(std::move(title))
    , m_label(std::move(label))
    , m_widestLabel(std::move(widestLabel))
    , m_pump([this](qint64 done, qint64 total) { show(done, total); })
{
    m_pump.onStopRequest([this](QWidget *closing) {
        m_stopped = true;
        if (closing)
            m_closing = closing;
    });
}

bool StoppableProgress::step(qint64 done, qint64 total)
{
    m_pump.step(done, total);
    return m_stopped || (m_dialog && m_dialog->wasCanceled());
}

void StoppableProgress::show(qint64 done, qint64 total)
{
    if (!m_parent.isVisible())
        return;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(
            QString(), QProgressDialog::tr("Cancel"), 0, 1000, &m_parent);
        m_dialog->setObjectName(m_objectName);
        m_dialog->setWindowTitle(m_title);
        // Not modal: a modal window would keep the close box of the window below from reaching
        // the pump, which takes it as Cancel.
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // Esc closes a dialog as rejected, which a progress dialog does not take as Cancel.
        QObject::connect(
            m_dialog.get(), &QDialog::rejected, m_dialog.get(), &QProgressDialog::cancel);
        if (m_widestLabel) {
            m_dialog->setLabelText(m_widestLabel());
            m_dialog->adjustSize();
            m_dialog->setMinimumWidth(m_dialog->width());
        }
        m_dialog->show();
        m_pump.letThrough(m_dialog.get());
    }
    m_dialog->setLabelText(m_label());
    m_dialog->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

} // namespace tarnelle::ui
