/*
 * Measures text on a paged device and draws it there with a QPainter. measure() turns a character
 * into a Glyph record, glyphFor() caches it, and both the width queries and drawText() read that
 * one record, so layout and drawing use the same advances. A surface built without a painter
 * answers the same measurements, while its drawing calls return at once. Font, metrics and page
 * size are read in the constructor, so the device must have its resolution and paper set before
 * the surface is built.
 */
#include "ui/printing/QtPageSurface.h"

#include "print/TextRules.h"

#include <QColor>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

#include <stdexcept>

namespace tarnelle::ui {

namespace {

QFont fontForDevice(const QFont &font, QPaintDevice &device)
{
    // Same family, size in points, weight and decorations as the preview, but resolved at the
    // device's resolution so that metrics come out in device pixels.
    QFont printFont(font, &device);
    // Kerning would make a piece wider or narrower than its characters' advances add up to.
    printFont.setKerning(false);
    return printFont;
}

} // namespace

QtPageSurface::QtPageSurface(QPainter &painter, QPagedPaintDevice &device, const QFont &font)
    : QtPageSurface(device, font)
{
    // The fallback text in drawText() uses the painter's own font, so it has to be m_font, the one
    // its advance was measured with.
    m_painter = &painter;
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
}

// The initialisers depend on each other: m_font must be declared before m_metrics, m_raw and
// m_drawBlanks, which are built from it.
QtPageSurface::QtPageSurface(QPagedPaintDevice &device, const QFont &font)
    : m_device(device)
    , m_font(fontForDevice(font, device))
    , m_metrics(m_font, &device)
    , m_raw(QRawFont::fromFont(m_font))
    , m_width(device.width())
    , m_height(device.height())
    , m_ascent(m_metrics.ascent())
    , m_characterHeight(m_metrics.height())
    , m_averageWidth(m_metrics.averageCharWidth())
    , m_drawBlanks(m_font.underline() || m_font.strikeOut())
{
    // Runs in the body because the lambda needs m_raw. It answers 0, the index fonts keep for a
    // missing glyph, when the font cannot show the mark offered.
    m_substituteIndex = print::replacementMark([this](char32_t mark) -> unsigned {
        if (!m_raw.isValid() || !m_raw.supportsCharacter(mark))
            return 0;
        const QList<quint32> indexes = m_raw.glyphIndexesForString(QString::fromUcs4(&mark, 1));
        return indexes.isEmpty() ? 0 : indexes.first();
    }).glyph;
}

int QtPageSurface::textHeight(std::u32string_view) const
{
    return m_characterHeight;
}

const QtPageSurface::Glyph &QtPageSurface::glyphFor(char32_t c) const
{
    // Codes 0 to 255 go to a flat array, the rest to a hash map whose elements stay put when it
    // grows, so returned references remain valid.
    if (c < m_narrow.size()) {
        Glyph &g = m_narrow[c];
        if (g.kind == Glyph::Unknown)
            g = measure(c);
        return g;
    }
    auto found = m_wide.find(c);
    if (found == m_wide.end())
        found = m_wide.emplace(c, measure(c)).first;
    return found->second;
}

QtPageSurface::Glyph QtPageSurface::substitute() const
{
    return { Glyph::InRun, m_substituteIndex, m_averageWidth };
}

QtPageSurface::Glyph QtPageSurface::measure(char32_t c) const
{
    // The soft hyphen takes over the whole record of the character printed for it, which must be a
    // different one or this would recurse without end.
    if (c == print::kSoftHyphen)
        return glyphFor(print::printedCharacter(c));
    // No font has a glyph worth looking up for a control.
    if (print::isControl(c))
        return substitute();
    const QString text = QString::fromUcs4(&c, 1);
    if (m_raw.isValid() && m_raw.supportsCharacter(c)) {
        const QList<quint32> indexes = m_raw.glyphIndexesForString(text);
        // Anything but a single real glyph goes on to the fallback below.
        if (indexes.size() == 1 && indexes.first() != 0) {
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(indexes);
            const int advance = qRound(advances.first().x());
            if (print::drawsAsReplacement(c, advance))
                return substitute();
            // With underline or strike-out a blank joins the run, so that the line crosses it
            // without a gap.
            const bool blank = print::isBlank(c) && !m_drawBlanks;
            return { blank ? Glyph::Blank : Glyph::InRun, indexes.first(), advance };
        }
    }
    // Not in the print font: Qt's font fallback draws it, one character at a time.
    const int advance = m_metrics.horizontalAdvance(text);
    if (print::drawsAsReplacement(c, advance))
        return substitute();
    return { Glyph::Fallback, 0, advance };
}

void QtPageSurface::drawText(int x, int y, std::u32string_view text)
{
    if (!m_painter)
        return;
    m_runIndexes.clear();
    m_runPositions.clear();
    // y is the top of the line, glyphs sit on the baseline: y 100 with ascent 30 gives 130.
    const qreal baseline = y + m_ascent;
    qreal pen = x;
    for (const char32_t c : text) {
        const Glyph &g = glyphFor(c);
        switch (g.kind) {
        case Glyph::InRun:
            m_runIndexes.append(g.index);
            m_runPositions.append(QPointF(pen, baseline));
            break;
        case Glyph::Fallback:
            m_painter->drawText(QPointF(pen, baseline), QString::fromUcs4(&c, 1));
            break;
        default:
            break;
        }
        // Blanks and fallback characters move the pen too, which keeps the later run positions
        // right.
        pen += g.advance;
    }
    if (m_runIndexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_runIndexes);
    run.setPositions(m_runPositions);
    run.setUnderline(m_font.underline());
    run.setStrikeOut(m_font.strikeOut());
    // The positions already hold device coordinates, hence the zero origin.
    m_painter->drawGlyphRun(QPointF(0, 0), run);
}

void QtPageSurface::fillRect(int x, int y, int width, int height, print::Rgb colour)
{
    if (!m_painter || width <= 0 || height <= 0)
        return;
    m_painter->fillRect(QRect(x, y, width, height), QColor(colour.red, colour.green, colour.blue));
}

void QtPageSurface::newPage()
{
    if (!m_painter)
        return;
    // Going on would end the job "completed" with pages missing.
    if (!m_device.newPage())
        throw std::runtime_error("The printer could not start a new page.");
}

} // namespace tarnelle::ui
