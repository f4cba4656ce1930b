#pragma once

#include "document/Document.h"
#include "print/LineSource.h"

#include <memory>

namespace tarnelle::ui {

// The opened document as the print job reads it: the file as it was when the job started.
// Holds the document for the whole job, so a reload of the preview in the middle cannot pull
// lines out from under it; a file that changes in the middle, even one that only grows and is
// followed by the preview, fails the read with FileChangedError.
class DocumentLines : public print::LineSource
{
public:
    explicit DocumentLines(std::shared_ptr<const document::Document> document)
        : m_document(std::move(document))
        , m_count(m_document ? m_document->lineCount() : 0)
        , m_generation(m_document ? m_document->generation() : 0)
    { }
    std::size_t lineCount() const override { return m_count; }
    std::string line(std::size_t index) const override
    {
        if (m_document->generation() != m_generation)
            throw document::FileChangedError(m_document->path());
        return m_document->line(index, document::Document::DiskCheck::WhenReadFromDisk);
    }
    void checkUnchanged() const override
    {
        if (m_document && m_document->generation() != m_generation)
            throw document::FileChangedError(m_document->path());
        if (m_document)
            m_document->checkUnchanged();
    }
    bool cutShort(std::size_t index, std::string_view text) const override
    {
        // A line cut at the limit has the limit's characters, so at least as many bytes; only
        // such a line needs its length looked up.
        return text.size() >= document::Document::kReadLimit
            && m_document->lineBytes(index) > text.size();
    }
    std::optional<std::uint64_t> lineOffset(std::size_t index) const override
    {
        return m_document->lineOffset(index);
    }

private:
    std::shared_ptr<const document::Document> m_document;
    std::size_t m_count;
    std::uint64_t m_generation;
};

} // namespace tarnelle::ui
