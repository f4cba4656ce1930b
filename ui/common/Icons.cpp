/*
 * Draws the program's icons with QPainter instead of loading image files. The draw functions paint
 * in grid units and know nothing of the final size; drawImage scales the painter to the grid and
 * runs one of them on a transparent image. makeIcon does this once per size and collects the
 * results in a QIcon. Later shapes cover earlier ones, so the order of calls within a picture
 * matters, and each shape sets its own pen and brush because the helpers leave theirs behind.
 */
#include "ui/common/Icons.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <functional>
#include <initializer_list>

namespace tarnelle::ui {

namespace {

// Every picture is drawn on a 16-unit grid and scaled. One-unit outlines sit on half units so
// that at whole multiples of 16 pixels they cover whole pixels instead of blurring over two.
constexpr qreal kGrid = 16.0;

const QColor kOutline(40, 40, 40);
const QColor kPaper(255, 255, 255);

using Drawing = std::function<void(QPainter &)>;

QImage drawImage(int size, const Drawing &draw)
{
    // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    draw(painter);
    return image;
}

// Each size is drawn afresh rather than scaled from another, which keeps the outlines sharp: at 32
// pixels the factor is 2 and a one-unit line is two pixels wide.
QIcon makeIcon(const Drawing &draw, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(QPixmap::fromImage(drawImage(size, draw)));
    return icon;
}

QPen outlinePen(qreal width = 1.0)
{
    QPen pen(kOutline, width);
    // Qt's default bevel join would cut the corners of the sheets.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A sheet with a few lines of text on it.
void drawSheet(QPainter &p, const QRectF &sheet, int textLines)
{
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    const qreal left = sheet.left() + 1.5;
    const qreal right = sheet.right() - 1.5;
    for (int i = 0; i < textLines; ++i) {
        const qreal y = sheet.top() + 2.0 + 1.5 * i;
        // Lines that would touch the bottom edge are dropped, whatever count was asked for. On the
        // printer's output sheet, from 10.5 to 15.5, lines fall at 12.5 and 14; a third at 15.5 is
        // past the limit of 15, so two are drawn.
        if (y > sheet.bottom() - 0.5)
            break;
        p.drawLine(QPointF(left, y), QPointF(i % 2 ? right - 1.5 : right, y));
    }
}

// The printer shared by the print, set-up and program pictures: paper going in at the top, a
// body with a ready light, and the output tray in front.
void drawPrinterBody(QPainter &p, const QColor &body)
{
    p.setPen(outlinePen());
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 5), 1.0, 1.0);
    p.setPen(QPen(body.darker(160), 1.0));
    p.drawLine(QPointF(3.5, 8.5), QPointF(10.5, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 200, 0));
    p.drawRect(QRectF(12, 8, 1.5, 1.5));
}

// Painted from back to front: the body begins where the input sheet ends, at 6.5, and the output
// sheet then covers the body's lowest unit.
void drawPrinter(QPainter &p, int textLinesOnOutput)
{
    drawSheet(p, QRectF(4.5, 1.5, 7, 5), 0);
    drawPrinterBody(p, QColor(192, 192, 192));
    drawSheet(p, QRectF(3.5, 10.5, 9, 5), textLinesOnOutput);
}

void drawPrint(QPainter &p)
{
    drawPrinter(p, 3);
}

void drawWrench(QPainter &p)
{
    const QPointF handleEnd(7.0, 15.0);
    const QPointF neck(11.5, 10.5);
    QPen shadow(kOutline, 3.0);
    shadow.setCapStyle(Qt::RoundCap);
    p.setPen(shadow);
    p.drawLine(handleEnd, neck);
    p.setBrush(QColor(150, 160, 175));
    p.setPen(outlinePen());
    p.drawEllipse(QPointF(13.0, 9.0), 2.6, 2.6);
    // The 1.4-unit steel stroke over the 3-unit dark one leaves a rim of 0.8 on either side. It
    // comes after the head because its end lies inside the circle and paints over the outline
    // where handle and head meet.
    QPen steel(QColor(150, 160, 175), 1.4);
    steel.setCapStyle(Qt::RoundCap);
    p.setPen(steel);
    p.drawLine(handleEnd, neck);
    // The jaw opening, cut through everything underneath so it reads as an opening.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.translate(13.0, 9.0);
    p.rotate(-45.0);
    // Clear mode ignores the colour; the rectangle gives just the shape to erase. After the
    // rotation it runs from 0.2 to 3 units from the head's centre, toward the upper left, at right
    // angles to the handle. The surrounding save and restore keep the mode and transform from
    // affecting later drawing.
    p.fillRect(QRectF(-0.9, -3.0, 1.8, 2.8), Qt::black);
    p.restore();
}

void drawPrinterSetup(QPainter &p)
{
    drawPrinter(p, 0);
    drawWrench(p);
}

void drawProgramEmblem(QPainter &p)
{
    // Continuous "green bar" listing paper, the stock mainframe reports are printed on.
    const auto greenBar = [&p](const QRectF &sheet) {
        p.setPen(outlinePen());
        p.setBrush(kPaper);
        p.drawRect(sheet);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 225, 170));
        // A bar is drawn only if it fits whole. The rear sheet, from 0.5 to 7, gets bars at 1.5,
        // 3.5 and 5.5; the front one, from 11.5 to 15.5, gets them at 12.5 and 14.5.
        for (qreal y = sheet.top() + 1.0; y + 1.0 <= sheet.bottom(); y += 2.0)
            p.drawRect(QRectF(sheet.left() + 0.5, y, sheet.width() - 1.0, 1.0));
    };
    greenBar(QRectF(3.5, 0.5, 9, 6.5));
    // greenBar leaves the painter without a pen, so the outline must be set again.
    p.setPen(outlinePen());
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(QRectF(0.5, 6.5, 15, 6), 1.0, 1.0);
    p.setPen(QPen(QColor(30, 50, 90), 1.0));
    p.drawLine(QPointF(2.5, 8.5), QPointF(13.5, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 230, 90));
    p.drawRect(QRectF(12, 10, 1.5, 1.5));
    greenBar(QRectF(2.5, 11.5, 11, 4));
}

void drawOpenFolder(QPainter &p)
{
    const QColor back(205, 160, 30);
    const QColor front(255, 215, 80);
    QPainterPath rear;
    rear.moveTo(0.5, 13.5);
    rear.lineTo(0.5, 3.5);
    rear.lineTo(1.5, 2.5);
    rear.lineTo(5.0, 2.5);
    rear.lineTo(6.0, 4.0);
    rear.lineTo(12.5, 4.0);
    rear.lineTo(12.5, 7.5);
    p.setPen(outlinePen());
    p.setBrush(back);
    // The path is left open: QPainter closes it for the fill but strokes no closing line. The
    // flap, drawn next, covers the diagonal where that fill ends.
    p.drawPath(rear);
    QPainterPath flap;
    flap.moveTo(0.5, 13.5);
    flap.lineTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(12.5, 13.5);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
}

void drawLetters(QPainter &p)
{
    QPen pen(QColor(170, 0, 0), 1.4);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // drawPath fills as well as strokes, so a brush left set here would fill the bowls of the
    // second letter.
    p.setBrush(Qt::NoBrush);

    p.setPen(pen);
    p.drawPolyline(QPolygonF { QPointF(0.8, 9.0), QPointF(3.5, 1.0), QPointF(6.2, 9.0) });
    p.drawLine(QPointF(1.9, 6.2), QPointF(5.1, 6.2));

    // The painter holds its own copy of the pen, so a changed colour takes effect only through
    // another setPen.
    pen.setColor(QColor(0, 0, 170));
    p.setPen(pen);
    QPainterPath b;
    b.moveTo(6.2, 4.0);
    b.lineTo(6.2, 12.0);
    b.lineTo(8.7, 12.0);
    b.cubicTo(10.6, 12.0, 10.6, 8.0, 8.5, 8.0);
    b.lineTo(6.2, 8.0);
    b.moveTo(6.2, 4.0);
    b.lineTo(8.4, 4.0);
    b.cubicTo(10.1, 4.0, 10.1, 8.0, 8.5, 8.0);
    p.drawPath(b);

    pen.setColor(QColor(0, 110, 0));
    p.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
    // Starting at 45 and sweeping 270 degrees leaves a quarter open on the right.
    p.drawArc(QRectF(10.2, 7.2, 5.3, 8.0), 45 * 16, 270 * 16);
}

// A page under a magnifying glass.
void drawPreview(QPainter &p)
{
    drawSheet(p, QRectF(0.5, 0.5, 10, 13), 8);
    QPen handle(QColor(90, 60, 30), 2.4);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(11.5, 11.5), QPointF(14.8, 14.8));
    p.setPen(outlinePen(1.2));
    // The glass is partly transparent, so the text lines show faintly through it. It is painted
    // after the handle to cover the handle's round inner end.
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QPointF(8.5, 8.5), 4.0, 4.0);
}

void drawCross(QPainter &p)
{
    QPen pen(Qt::black, 2.6);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(3.0, 3.0), QPointF(13.0, 13.0));
    p.drawLine(QPointF(13.0, 3.0), QPointF(3.0, 13.0));
}

// The engraved look of a disabled tool button picture: the dark strokes of the picture in the
// shadow colour, over a copy in the highlight colour moved one pixel down and right.
QPixmap disabledLook(const QImage &normal)
{
    const int size = normal.width();
    // The shift grows with the picture, 1 pixel at 16 and 2 at 32, and never falls below 1.
    const int offset = qMax(1, size / 16);
    QImage strokes(normal.size(), QImage::Format_ARGB32_Premultiplied);
    strokes.fill(Qt::transparent);
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            const QColor c = normal.pixelColor(x, y);
            // Faint antialiased edges and light areas drop out. The outline's grey of 40 passes,
            // while the printer body's 192 does not.
            if (c.alpha() > 96 && qGray(c.rgb()) < 128)
                strokes.setPixelColor(x, y, Qt::black);
        }
    }
    const auto tinted = [&strokes](const QColor &colour) {
        QImage out = strokes;
        QPainter p(&out);
        // SourceIn keeps the alpha of the strokes and replaces their colour, so the fill leaves
        // the empty pixels transparent. Working on a copy lets the same strokes be tinted twice.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), colour);
        return out;
    };
    QImage result(normal.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(offset, offset, tinted(QColor(255, 255, 255)));
    p.drawImage(0, 0, tinted(QColor(128, 128, 128)));
    p.end();
    return QPixmap::fromImage(result);
}

} // namespace

QIcon programIcon()
{
    return makeIcon(drawProgramEmblem, { 16, 32, 48 });
}

QPixmap programPixmap(int size)
{
    return QPixmap::fromImage(drawImage(size, drawProgramEmblem));
}

// Draws straight onto the caller's painter at its current origin, scaling on top of any transform
// already set, so the emblem stays sharp on high-resolution devices. The caller's state is
// restored afterwards.
void paintProgramEmblem(QPainter &painter, qreal size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    drawProgramEmblem(painter);
    painter.restore();
}

QIcon openFolderIcon()
{
    return makeIcon(drawOpenFolder, { 16, 32 });
}

QIcon printerSetupIcon()
{
    QIcon icon;
    for (int size : { 16, 32 }) {
        const QImage normal = drawImage(size, drawPrinterSetup);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        // Without a pixmap for the disabled mode, Qt would derive one from the normal picture, as
        // it does for the other icons here.
        icon.addPixmap(disabledLook(normal), QIcon::Disabled);
    }
    return icon;
}

QIcon printIcon()
{
    return makeIcon(drawPrint, { 16, 32 });
}

QIcon printPreviewIcon()
{
    return makeIcon(drawPreview, { 16, 32 });
}

QIcon fontIcon()
{
    return makeIcon(drawLetters, { 16, 32 });
}

QIcon closeIcon()
{
    return makeIcon(drawCross, { 16, 32 });
}

} // namespace tarnelle::ui
