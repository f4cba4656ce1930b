#pragma once

#include "print/PageSurface.h"

#include <cmath>
#include <memory>

namespace tarnelle::print::testing {

// A font at `tenths` tenths of a point on a sheet measured in tenths of a point, its advances
// rounded to whole units as a printer's are: 1.17 times the size high, 0.6 times wide. Every
// character has the same advance, so a line's width is its count of printed characters.
class SizedSurface : public PageSurface
{
public:
    SizedSurface(long tenths, int width, int height)
        : m_width(width)
        , m_height(height)
        , m_characterHeight(int(std::lround(double(tenths) * 1.17)))
        , m_characterWidth(int(std::lround(double(tenths) * 0.6)))
    { }

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return m_characterHeight; }
    int averageCharacterWidth() const override { return m_characterWidth; }
    int characterWidth(char32_t) const override { return m_characterWidth; }
    int textHeight(std::u32string_view) const override { return m_characterHeight; }
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }

private:
    int m_width;
    int m_height;
    int m_characterHeight;
    int m_characterWidth;
};

// Letter, half-inch margins, portrait, in tenths of a point.
inline constexpr int kSheetWidth = 5400;
inline constexpr int kSheetHeight = 7200;

// The tenths of a point `points` is, as the fits step in them.
inline long tenthsOf(double points)
{
    return std::lround(points * 10.0);
}

inline std::unique_ptr<PageSurface> sizedSurface(double points, int width, int height)
{
    return std::make_unique<SizedSurface>(tenthsOf(points), width, height);
}

} // namespace tarnelle::print::testing
