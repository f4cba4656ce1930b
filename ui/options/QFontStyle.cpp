/*
 * Carries bold, italic, underline and strikeout between QFont and the settings' style, and copies
 * family, size and style onto a font that otherwise stays as it was.
 */
#include "ui/options/QFontStyle.h"

namespace tarnelle::ui {

settings::FontStyle styleOf(const QFont &font)
{
    settings::FontStyle style;
    style.bold = font.bold();
    style.italic = font.italic();
    style.underline = font.underline();
    style.strikeout = font.strikeOut();
    return style;
}

void applyStyle(QFont &font, settings::FontStyle style)
{
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeout);
}

QFont copyNameSizeStyle(const QFont &target, const QFont &source)
{
    QFont font = target;
    font.setFamily(source.family());
    // A source sized in pixels reports -1, so the target's size stays.
    if (source.pointSize() > 0)
        font.setPointSize(source.pointSize());
    applyStyle(font, styleOf(source));
    return font;
}

QFont copyNameSizeStyle(
    const QFont &target, const QString &family, int pointSize, bool bold, bool italic)
{
    QFont font = target;
    font.setFamily(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // Underline and strikeout are not passed in, so they stay as the target has them.
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace tarnelle::ui
