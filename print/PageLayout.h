#pragma once

#include "document/Encoding.h"
#include "print/JobLayout.h"
#include "print/LineText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnelle::print {

class PageSurface;

// The printer text channel: lays a stream of 8-bit text out on the pages of a surface the way
// a line printer would, with a current position (X, Y) and the height L of the current line.
//
// - Text (every character but tab and form feed) is drawn from X; what does not fit before the
//   printable width continues on the next line. A character wider than the whole width is drawn
//   alone on a line of its own. A line feed or carriage return in the text is such a character:
//   the surfaces draw it as the replacement mark.
// - A line feed (the job's) moves to the start of the next line, down by L (or by the font's
//   character height on a line that drew nothing); past H - 2L the next page begins.
// - A form feed (the job's or the text's) ends the page; a tab moves X on to the next tab stop
//   every eight average character widths.
//
// Pages begun by a line feed reach the surface only once something is drawn on them, so a
// document whose last line end spills onto a new page does not print a blank sheet. A page a
// form feed ends is printed even when empty: the report asked for it.
//
// On banded paper every line of a sheet, a wrapped piece or an empty line too, has its band:
// from the sheet's first line, `lines` lines tinted, as many white, and so on. Lines differ in
// height, so each line's band is filled as the line is laid out, before its first piece of text
// (or as an empty line's line feed moves on), and below the last line of a sheet the bands go
// on at a text line's pitch down to the printable height. Bands span the printable width.
class PageLayout final : public JobLayout
{
public:
    // Bytes written are decoded with `encoding`; a write holds whole characters. The pages are
    // banded as `bands` says.
    PageLayout(PageSurface &surface, document::Encoding encoding, const Bands &bands = {});

    void write(std::string_view text) override;
    void lineFeed() override;
    void formFeed() override;
    document::Encoding encoding() const override { return m_encoding; }
    void close() override;

    int x() const { return m_x; }
    int y() const { return m_y; }
    int lineHeight() const { return m_lineHeight; }

    // Between two lines X and L are 0, so Y, a pending page and the band cycle are the whole
    // of it.
    LineStart lineStart() const override { return { m_y, m_pagePending, false, m_bandLine }; }
    void restore(LineStart state) override;

private:
    void writeText(std::u32string_view text);
    void advanceLine();
    void tab();
    void beginPendingPage();
    int nextBandLine(int line) const { return line + 1 < 2 * m_bandLines ? line + 1 : 0; }
    void bandLineTo(std::int64_t bottom);
    void bandLines(int top, int bottom, std::int64_t pitch, int line);
    void bandPendingLines();
    void bandRestOfSheet();

    PageSurface &m_surface;
    document::Encoding m_encoding;
    LineText m_line;
    const int m_width;
    const int m_height;
    const int m_characterHeight;
    const int m_tabWidth;

    int m_x = 0;
    int m_y = 0;
    int m_lineHeight = 0;
    // A line feed has begun a page the surface has not been told about yet.
    bool m_pagePending = false;

    const bool m_banded;
    const Rgb m_bandColour;
    const int m_bandLines;
    // The current line's place in the cycle of bands, and how far down its band is filled: its
    // top (Y) until something is.
    int m_bandLine = 0;
    int m_bandedTo = 0;

    std::vector<std::int64_t> m_prefix; // cumulative widths of the text being laid out
};

} // namespace tarnelle::print
