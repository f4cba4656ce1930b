#pragma once

#include "print/PageSurface.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <unordered_map>

class QPainter;
class QPagedPaintDevice;

namespace tarnelle::ui {

// Pages of a printer (or PDF writer) as the text channel sees them: device pixels, origin at
// the top left of the printable area, text in the preview's font at the device's resolution.
//
// Text goes out as glyph runs placed at each character's own advance, without shaping: report
// lines are long and many, and shaping every line costs more than half the print time. Blanks
// place nothing (unless the font is underlined or struck out); characters the font has no glyph
// for are drawn one by one through Qt's font fallback; the soft hyphen is drawn as the font's
// hyphen; other characters Qt would draw with no width (controls) are shown as a replacement
// mark one average character wide, so the columns after them stay where the report put them.
class QtPageSurface : public print::PageSurface
{
public:
    // `painter` must be active on `device`; the surface sets its font.
    QtPageSurface(QPainter &painter, QPagedPaintDevice &device, const QFont &font);
    // Measures only: the same metrics on `device`, before or without a job on it. Draws
    // nothing and begins no page.
    QtPageSurface(QPagedPaintDevice &device, const QFont &font);

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return m_characterHeight; }
    int averageCharacterWidth() const override { return m_averageWidth; }
    int characterWidth(char32_t c) const override { return glyphFor(c).advance; }
    int textHeight(std::u32string_view text) const override;
    void drawText(int x, int y, std::u32string_view text) override;
    void fillRect(int x, int y, int width, int height, print::Rgb colour) override;
    // Throws std::runtime_error when the device cannot start the page.
    void newPage() override;

private:
    struct Glyph
    {
        enum Kind : unsigned char { Unknown, Blank, InRun, Fallback };
        Kind kind = Unknown;
        quint32 index = 0; // glyph in m_raw (InRun) or in Qt's fallback (Fallback: unused)
        int advance = 0;
    };

    const Glyph &glyphFor(char32_t c) const;
    Glyph measure(char32_t c) const;
    Glyph substitute() const;

    QPainter *m_painter = nullptr;
    QPagedPaintDevice &m_device;
    QFont m_font;
    QFontMetrics m_metrics;
    QRawFont m_raw;
    int m_width = 0;
    int m_height = 0;
    int m_ascent = 0;
    int m_characterHeight = 0;
    int m_averageWidth = 0;
    bool m_drawBlanks = false;
    quint32 m_substituteIndex = 0;

    mutable std::array<Glyph, 256> m_narrow {};
    mutable std::unordered_map<char32_t, Glyph> m_wide;

    QList<quint32> m_runIndexes;
    QList<QPointF> m_runPositions;
};

} // namespace tarnelle::ui
