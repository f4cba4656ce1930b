// The preview following its file on disk.
#include "ui/view/PreviewView.h"

#include "document/Document.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/common/ProgressPump.h"
#include "ui/view/PreviewViewPrivate.h"

#include <QTextLayout>

namespace tarnelle::ui {

using document::Document;
using namespace preview;

void PreviewView::watchFile()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (m_document)
        m_watcher.addPath(fromFsPath(m_document->path()));
}

void PreviewView::scheduleFollow()
{
    if (!m_follow.isActive())
        m_follow.start(kFollowDelayMs);
}

// The errors met while reading the file for the screen are changes of the file: the view takes
// them in (outside the paint or key that met them) rather than passing them on.
void PreviewView::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const document::DocumentError &) {
        if (!m_changed) {
            m_changed = true;
            m_dragging = false;
            m_autoScroll.stop();
            m_follow.start(0);
            viewport()->update();
        }
    }
}

bool PreviewView::followFile()
{
    m_follow.stop();
    if (!m_document)
        return true;
    Document::DiskChange change = Document::DiskChange::Other;
    try {
        change = m_document->refresh();
    } catch (const document::DocumentError &) {
        change = Document::DiskChange::Other; // opening it again tells the user why
    }
    // An editor saving by rename, or a file deleted and written anew, ends the watch.
    if (m_watcher.files().isEmpty())
        watchFile();
    switch (change) {
    case Document::DiskChange::None:
        if (m_changed) {
            m_changed = false;
            viewport()->update();
        }
        return true;
    case Document::DiskChange::Grew:
        takeInGrowth();
        return true;
    case Document::DiskChange::Other:
        break;
    }
    return reloadChangedDocument();
}

void PreviewView::takeInGrowth()
{
    m_changed = false;
    m_shown.clear(); // the last line may have gone on
    m_checkpoints.clear();
    guarded([this] { measureWidest(); });
    updateScrollBars();
    viewport()->update();
    emit documentGrown();
}

bool PreviewView::reloadChangedDocument()
{
    const std::filesystem::path path = m_document->path();
    const std::size_t first = m_firstLine;
    std::shared_ptr<Document> reopened;
    bool opened = true;
    {
        WaitCursor wait;
        ProgressWindow window(this, tr("Opening the file again..."));
        ProgressPump pump([&window](qint64 done, qint64 total) { window.show(done, total); });
        try {
            reopened = Document::open(
                path, m_document->choice(), [&pump](std::uint64_t done, std::uint64_t total) {
                    pump.step(static_cast<qint64>(done), static_cast<qint64>(total));
                });
        } catch (const document::DocumentError &error) {
            // Shown here, once: the view goes back to its placeholder and carries on.
            Application::showError(QString::fromUtf8(error.what()));
            opened = false;
        }
    }
    setDocument(std::move(reopened));
    scrollToLine(first);
    emit documentReloaded();
    return opened;
}

} // namespace tarnelle::ui
