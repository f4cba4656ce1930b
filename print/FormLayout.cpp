/*
 * Places a host report's records on fixed forms and turns carriage motions into page changes. Each
 * record is decoded, split at tabs and form feeds and drawn in runs at the carriage's line, then
 * ended by endLine(). A motion to the next form only marks a page as pending; the surface gets it
 * when text is drawn or another form change follows. Bands are painted once per sheet, before its
 * text.
 */
#include "print/FormLayout.h"

#include "print/LayoutRules.h"
#include "print/PageLayout.h"
#include "print/PageSurface.h"
#include "print/PrintJob.h"
#include "print/TextRules.h"

#include <algorithm>

namespace tarnelle::print {

namespace {

constexpr char32_t kTab = 9;
constexpr char32_t kFormFeed = 12;

} // namespace

// The carriage keeps a pointer to its form, so it is given the member copy, which lives as long as
// the layout, and not the caller's form.
FormLayout::FormLayout(PageSurface &surface, document::Encoding encoding, const Form &form,
    int startLine, const Bands &bands)
    : m_surface(surface)
    , m_encoding(encoding)
    , m_line(surface, encoding)
    , m_form(form)
    , m_width(surface.printableWidth())
    , m_height(surface.printableHeight())
    , m_tabWidth(static_cast<int>(tabWidth(surface.averageCharacterWidth())))
    , m_carriage(m_form, startLine)
    , m_bands { bands.tint, std::clamp(bands.lines, kFewestBandLines, kMostBandLines) }
{ }

int FormLayout::slotTop(int line) const
{
    return formSlotTop(line, m_form.lines, m_height);
}

void FormLayout::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const std::u32string &text = m_line.decode(bytes);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c != kTab && c != kFormFeed)
            continue;
        drawRun(start, i);
        start = i + 1;
        // The skip sets m_x to 0, so text after a form feed starts at the left edge.
        if (c == kFormFeed) {
            skipToChannel(1);
        } else {
            m_x = nextTabStop(m_x, m_tabWidth);
        }
    }
    drawRun(start, text.size());
}

void FormLayout::drawRun(std::size_t start, std::size_t end)
{
    if (start >= end)
        return;
    const std::u32string &text = m_line.text();
    // Only what fits is drawn: a form's line never wraps onto the next.
    std::size_t fits = start;
    std::int64_t x = m_x;
    while (fits < end) {
        const std::int64_t next = x + m_line.widthOf(text[fits]);
        if (next > m_width)
            break;
        x = next;
        ++fits;
    }
    if (fits < end) {
        const auto lost = std::find_if(text.begin() + std::ptrdiff_t(fits),
            text.begin() + std::ptrdiff_t(end), [](char32_t c) { return !isBlank(c); });
        if (lost != text.begin() + std::ptrdiff_t(end))
            m_cut = true;
    }
    if (fits > start) {
        m_carriage.settle();
        beginPendingPage();
        bandSheet();
        m_surface.drawText(static_cast<int>(m_x), slotTop(m_carriage.line()),
            std::u32string_view(text).substr(start, fits - start));
    }
    // Past the edge X stays past it, so a tab there cannot bring later text back on the page.
    m_x = fits < end ? std::max<std::int64_t>(x, m_width) + 1 : x;
}

void FormLayout::endLine()
{
    m_carriage.settle();
    if (m_cut)
        ++m_cutLines;
    m_cut = false;
    m_x = 0;
    m_wrote = true;
}

void FormLayout::move(CarriageMove motion)
{
    m_x = 0;
    // No spacing is no motion: the next record prints over this one.
    if (motion == CarriageMove::space(0))
        return;
    m_wrote = false;
    if (!m_carriage.move(motion))
        return;
    // The form left was reached by a motion alone and nothing was drawn on it: it is a blank
    // sheet all the same, as the host's printer fed it through.
    if (m_pagePending) {
        m_surface.newPage();
        m_sheetBanded = false;
    }
    // Without a pending page the surface still stands on the sheet being left, which gets its
    // bands here if no text brought them.
    bandSheet();
    m_pagePending = true;
}

void FormLayout::close()
{
    // With a page pending, the surface still stands on the sheet before it, which move() has
    // already banded.
    if (!m_pagePending)
        bandSheet();
    m_pagePending = false;
}

void FormLayout::restore(LineStart state)
{
    m_x = 0;
    m_carriage = Carriage(m_form, state.y);
    m_pagePending = state.pagePending;
    m_wrote = state.overprints;
    m_sheetBanded = state.bands != 0;
    m_cut = false;
}

void FormLayout::beginPendingPage()
{
    if (!m_pagePending)
        return;
    m_pagePending = false;
    m_surface.newPage();
    m_sheetBanded = false;
}

void FormLayout::bandSheet()
{
    if (m_sheetBanded || !m_bands.on())
        return;
    m_sheetBanded = true;
    const Rgb colour = bandColour(m_bands.tint);
    for (int first = 1; first <= m_form.lines; first += 2 * m_bands.lines) {
        const int top = slotTop(first);
        const int bottom
            = first + m_bands.lines > m_form.lines ? m_height : slotTop(first + m_bands.lines);
        if (bottom > top)
            m_surface.fillRect(0, top, m_width, bottom - top, colour);
    }
}

std::unique_ptr<JobLayout> makeJobLayout(
    PageSurface &surface, document::Encoding encoding, const PrintOptions &options)
{
    if (!options.onForms())
        return std::make_unique<PageLayout>(surface, encoding, options.bands);
    return std::make_unique<FormLayout>(surface, encoding, options.form,
        options.control == ControlMode::Machine ? Carriage::kFirstLineUnprinted
                                                : Carriage::kAboveFirstLine,
        options.bands);
}

} // namespace tarnelle::print
