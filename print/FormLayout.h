#pragma once

#include "document/Encoding.h"
#include "print/Form.h"
#include "print/JobLayout.h"
#include "print/LineText.h"

#include <cstdint>

namespace tarnelle::print {

class PageSurface;

// Lays a host report out as its printer did: one form a page, the form's lines in equal slots
// down the printable height, and a carriage that moves only as the codes say.
//
// - Line k of an N-line form takes the k-th of N equal slots; its text's top is the slot's top,
//   so the baseline sits the font's ascent below it. Text written at a line starts at the left
//   edge (after a carriage return); what lies past the printable width is cut, not wrapped,
//   and the line counts as cut.
// - Text written again without a motion prints over what the line holds.
// - A tab moves on to the next tab stop; a form feed in the text skips to channel 1; every
//   other character is drawn, controls as the replacement mark.
// - A form that only a motion reached reaches the surface once something is drawn on it or
//   another motion leaves it: a form the report skipped through is a blank sheet, as on the
//   host, but a report that ends with a skip does not print an empty one.
// - On banded paper line k is band line k: the first `lines` lines tinted, as many white, and
//   so on, across the printable width, each band from its first slot's top to the top of the
//   slot after its last. A sheet gets all its bands before the first text on it (or as it is
//   left or closed without any), so they lie behind the text.
class FormLayout final : public JobLayout
{
public:
    // The carriage starts on `startLine`: Carriage::kAboveFirstLine for ASA codes,
    // Carriage::kFirstLineUnprinted for machine codes.
    FormLayout(PageSurface &surface, document::Encoding encoding, const Form &form, int startLine,
        const Bands &bands = {});
    FormLayout(const FormLayout &) = delete;
    FormLayout &operator=(const FormLayout &) = delete;

    void write(std::string_view text) override;
    void lineFeed() override { space(1); }
    void formFeed() override { skipToChannel(1); }
    void endLine() override;
    void space(int lines) override { move(CarriageMove::space(lines)); }
    void skipToChannel(int channel) override { move(CarriageMove::skip(channel)); }
    bool overprints() const override { return m_wrote; }
    document::Encoding encoding() const override { return m_encoding; }

    LineStart lineStart() const override
    {
        return { m_carriage.line(), m_pagePending, m_wrote, m_sheetBanded ? 1 : 0 };
    }
    void restore(LineStart state) override;
    void close() override;
    std::size_t cutLines() const override { return m_cutLines; }

    // The top of line `line`'s slot.
    int slotTop(int line) const;

private:
    void move(CarriageMove motion);
    void drawRun(std::size_t start, std::size_t end);
    void beginPendingPage();
    void bandSheet();

    PageSurface &m_surface;
    document::Encoding m_encoding;
    LineText m_line;
    const Form m_form;
    const int m_width;
    const int m_height;
    const int m_tabWidth;

    Carriage m_carriage;
    std::int64_t m_x = 0;
    bool m_pagePending = false;
    const Bands m_bands;
    bool m_sheetBanded = false; // the sheet the surface stands on has its bands
    bool m_wrote = false; // a record printed since the carriage last moved
    bool m_cut = false; // the record being written lost text at the right edge
    std::size_t m_cutLines = 0;
};

} // namespace tarnelle::print
