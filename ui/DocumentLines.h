#pragma once

#include "document/Document.h"
#include "print/LineSource.h"

#include <memory>

namespace tarnelle::ui {

// The opened document as the print job reads it. Holds the document for the whole job, so a
// reload of the preview in the middle cannot pull lines out from under it.
class DocumentLines : public print::LineSource
{
public:
    explicit DocumentLines(std::shared_ptr<const document::Document> document)
        : m_document(std::move(document))
    { }
    std::size_t lineCount() const override { return m_document ? m_document->lineCount() : 0; }
    std::string line(std::size_t index) const override { return m_document->line(index); }

private:
    std::shared_ptr<const document::Document> m_document;
};

} // namespace tarnelle::ui
