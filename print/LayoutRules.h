#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// The pitch of the printed lines and where a page ends, in one place: the layouts follow these,
// and so do the header and footer bands and the fit's counts, which work out a page's height
// without laying it out. A change here changes them all at once.

namespace tarnelle::print {

// Flowing text: a line that drew text moves down its tallest piece's height and two units of
// leading; an absurd height must not overflow.
constexpr int textLinePitch(int textHeight)
{
    return textHeight < INT32_MAX - 2 ? textHeight + 2 : INT32_MAX;
}

// Flowing text: a line that drew nothing moves down the font's character height.
constexpr int emptyLinePitch(int characterHeight)
{
    return characterHeight;
}

// Flowing text: a line end keeps room for this many more lines of its own pitch below it, or the
// next line starts a page. An empty line has no pitch of its own and keeps none.
inline constexpr int kLinesKeptBelow = 2;

// Whether the line that ended at `y` with `pitch` (0 for a line that drew nothing) leaves the
// next line no room on a body `bodyHeight` high.
constexpr bool pageEndsAfter(std::int64_t y, int pitch, int bodyHeight)
{
    return y > std::int64_t { bodyHeight } - kLinesKeptBelow * std::int64_t { pitch };
}

// Forms: the top of line `line`'s slot on a form of `formLines` lines shared out over a body
// `bodyHeight` high. Line k takes the k-th equal share, rounded down.
constexpr int formSlotTop(int line, int formLines, int bodyHeight)
{
    const int lines = std::max(1, formLines);
    const std::int64_t slot = std::clamp(line, 1, lines) - 1;
    return static_cast<int>(slot * std::max(bodyHeight, 0) / lines);
}

// Forms: the height of the narrowest slot, the share rounded down: a line of text no higher
// than this stays in its slot on every line of the form.
constexpr int narrowestFormSlot(int formLines, int bodyHeight)
{
    return std::max(bodyHeight, 0) / std::max(1, formLines);
}

} // namespace tarnelle::print
