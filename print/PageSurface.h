#pragma once

#include "print/Bands.h"

#include <string_view>

namespace tarnelle::print {

// The pages a printer text channel lays text out on. All sizes are in the device's own units
// (printer pixels), with the origin at the top left of the printable area.
//
// The surface starts with its first page already begun; newPage() ends the current page and
// begins the next. A piece of text is drawn glyph by glyph at each character's own advance, with
// no kerning between characters, so that a piece measures exactly the sum of its characters'
// widths: the layout relies on that to cut long lines without measuring them again and again.
class PageSurface
{
public:
    virtual ~PageSurface() = default;

    virtual int printableWidth() const = 0;
    virtual int printableHeight() const = 0;
    // Line height of the font: what a line feed on an empty line moves down.
    virtual int characterHeight() const = 0;
    virtual int averageCharacterWidth() const = 0;
    // Advance of one character. The soft hyphen (U+00AD) is measured, and drawn, as the font's
    // hyphen; other characters the font would draw with no width (controls) as a visible
    // substitute.
    virtual int characterWidth(char32_t c) const = 0;
    virtual int textHeight(std::u32string_view text) const = 0;
    // Draws `text` with its top left corner at (x, y).
    virtual void drawText(int x, int y, std::u32string_view text) = 0;
    // Fills the rectangle with its top left corner at (x, y) in `colour`, with no outline. What
    // a surface holds of the page is free to go out in the order it was drawn: whoever wants a
    // fill behind some text draws the fill first.
    virtual void fillRect(int x, int y, int width, int height, Rgb colour) = 0;
    virtual void newPage() = 0;
};

} // namespace tarnelle::print
