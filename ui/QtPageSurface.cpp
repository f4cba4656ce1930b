/*
 * Measures and draws page text in the pixels of a paged device. Each character is measured once,
 * cached, and sorted into glyph run, blank or font fallback; drawing then walks the text, adding
 * up the same cached advances. Measuring and drawing therefore agree on where each character
 * stands. Without a painter, drawing and page changes do nothing and the surface only measures.
 */
#include "ui/QtPageSurface.h"

#include <QChar>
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

bool isInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

constexpr char32_t kSoftHyphen = 0xAD;

// Combining marks may rightly have no advance of their own; measure replaces other characters
// without one.
bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || category == QChar::Mark_SpacingCombining;
}

} // namespace

QtPageSurface::QtPageSurface(QPainter &painter, QPagedPaintDevice &device, const QFont &font)
    : QtPageSurface(device, font)
{
    m_painter = &painter;
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
}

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
    for (const char32_t mark : { char32_t(0xFFFD), char32_t(0xB7), char32_t('?') }) {
        if (m_raw.isValid() && m_raw.supportsCharacter(mark)) {
            const QList<quint32> indexes = m_raw.glyphIndexesForString(QString::fromUcs4(&mark, 1));
            if (!indexes.isEmpty() && indexes.first() != 0) {
                m_substituteIndex = indexes.first();
                break;
            }
        }
    }
}

int QtPageSurface::textHeight(std::u32string_view) const
{
    return m_characterHeight;
}

const QtPageSurface::Glyph &QtPageSurface::glyphFor(char32_t c) const
{
    // Low code points sit in an array filled on first use, the rest in a map, so a character is
    // measured only once.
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
    // Drawn as the font's hyphen, as the platform the reports come from prints it.
    if (c == kSoftHyphen)
        return glyphFor(U'-');
    if (isInvisible(c))
        return substitute();
    const QString text = QString::fromUcs4(&c, 1);
    if (m_raw.isValid() && m_raw.supportsCharacter(c)) {
        const QList<quint32> indexes = m_raw.glyphIndexesForString(text);
        if (indexes.size() == 1 && indexes.first() != 0) {
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(indexes);
            // Advances are rounded to whole device pixels here, once, so that widths add up
            // without drift: 10.6 counts as 11 for every occurrence.
            const int advance = qRound(advances.first().x());
            if (advance <= 0 && !isMark(c))
                return substitute();
            // A blank only moves the pen. With underline or strikeout its glyph has to be in the
            // run, or the line would break at each space.
            const bool blank = c == U' ' || c == 0xA0;
            return { blank && !m_drawBlanks ? Glyph::Blank : Glyph::InRun, indexes.first(),
                advance };
        }
    }
    // Not in the print font: Qt's font fallback draws it, one character at a time.
    const int advance = m_metrics.horizontalAdvance(text);
    if (advance <= 0 && !isMark(c))
        return substitute();
    // Fallback characters carry no index, since an index is only valid within the print font.
    return { Glyph::Fallback, 0, advance };
}

void QtPageSurface::drawText(int x, int y, std::u32string_view text)
{
    if (!m_painter)
        return;
    m_runIndexes.clear();
    m_runPositions.clear();
    // The y passed in is the top of the line, while Qt draws from the baseline: y 100 with an
    // ascent of 40 draws at 140.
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
            // Drawn at once, outside the run, but the pen still moves on by its advance, so the
            // glyphs after it keep their places.
            m_painter->drawText(QPointF(pen, baseline), QString::fromUcs4(&c, 1));
            break;
        default:
            break;
        }
        pen += g.advance;
    }
    // Text made only of blanks or fallback characters leaves nothing for the run.
    if (m_runIndexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_runIndexes);
    // The positions are already absolute, so the run is drawn at the origin.
    run.setPositions(m_runPositions);
    run.setUnderline(m_font.underline());
    run.setStrikeOut(m_font.strikeOut());
    m_painter->drawGlyphRun(QPointF(0, 0), run);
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
