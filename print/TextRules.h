#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// How a printed line treats tabs and the characters a font cannot show as they are. The layout,
// the measuring passes and every surface follow these, so what fit to width measures, what the
// layout places and what each surface draws agree to the device unit.

namespace tarnelle::print {

// The distance between tab stops: eight average character widths. A font with no average width
// would make every tab stop collapse onto X; one device unit keeps the arithmetic defined and
// the position moving. An absurd one must not overflow.
constexpr std::int64_t tabWidth(int averageCharacterWidth)
{
    return std::clamp<std::int64_t>(8 * std::int64_t { averageCharacterWidth }, 1, INT32_MAX);
}

// Tab stops lie at every multiple of the tab width T. A tab moves to the first stop beyond
// X + 1, not beyond X, so it always moves at least two units and text after a tab never touches
// the text before it; from one unit short of a stop it skips to the stop after. As one formula:
// X + T - ((X + T + 1) mod T) + 1.
constexpr std::int64_t nextTabStop(std::int64_t x, std::int64_t tabWidth)
{
    return x + tabWidth - ((x + tabWidth + 1) % tabWidth) + 1;
}

constexpr char32_t kSoftHyphen = 0xAD;

// The character drawn for `c`. The soft hyphen prints as the font's hyphen, and reads as one in
// a document's text: a report that holds one means a hyphen on paper.
constexpr char32_t printedCharacter(char32_t c)
{
    return c == kSoftHyphen ? U'-' : c;
}

// The C0 and C1 controls. No font draws them, and a report that holds one lost a column to it
// unless something is drawn in its place.
constexpr bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Combining marks draw over the character before them and rightly have no advance.
constexpr bool isCombiningMark(char32_t c)
{
    return (c >= 0x300 && c < 0x370) || (c >= 0x1AB0 && c < 0x1B00) || (c >= 0x1DC0 && c < 0x1E00)
        || (c >= 0x20D0 && c < 0x2100) || (c >= 0xFE20 && c < 0xFE30);
}

// Whether `c`, which the font draws `advance` units wide, would vanish from the paper and take
// its column with it: such a character is drawn as the replacement mark, one average character
// wide, so the columns after it stay where the report put them.
constexpr bool drawsAsReplacement(char32_t c, int advance)
{
    return isControl(c) || (advance <= 0 && !isCombiningMark(c));
}

// The blanks: they place no glyph unless the line under or through them is drawn.
constexpr bool isBlank(char32_t c)
{
    return c == U' ' || c == 0xA0;
}

struct ReplacementMark
{
    char32_t character = U'?';
    unsigned glyph = 0; // 0: the font has none of the marks and draws its notdef glyph
};

// The mark a font draws for what it cannot show: the first of U+FFFD, U+00B7 and '?' it has a
// glyph for. `glyphOf(c)` gives the font's glyph for `c`, 0 for none.
template <typename GlyphOf> ReplacementMark replacementMark(const GlyphOf &glyphOf)
{
    for (const char32_t mark : std::array<char32_t, 3> { 0xFFFD, 0xB7, U'?' }) {
        if (const unsigned glyph = glyphOf(mark))
            return { mark, glyph };
    }
    return {};
}

} // namespace tarnelle::print
