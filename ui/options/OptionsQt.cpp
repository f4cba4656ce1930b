/*
 * Converts option values to the Qt types and back. Orientation and paper have a function for each
 * direction, while the font is laid over a base font one way and copied into the options the
 * other. Margins are whole hundredths of a millimetre in the settings and fractional millimetres
 * in Qt.
 */
#include "ui/options/OptionsQt.h"

#include "ui/options/QFontStyle.h"

#include <cmath>

namespace tarnelle::ui {

QPageLayout::Orientation qtOrientation(print::Orientation orientation)
{
    return orientation == print::Orientation::Portrait ? QPageLayout::Portrait
                                                       : QPageLayout::Landscape;
}

print::Orientation orientationOf(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Portrait ? print::Orientation::Portrait
                                                : print::Orientation::Landscape;
}

PaperSetting paperSetting(const ChosenPaper &paper)
{
    // Rounded, not cut: 0.29 * 100 comes out just below 29, and a plain cast would make it 28.
    const auto hundredths = [](qreal millimetres) { return int(std::lround(millimetres * 100)); };
    return { paperName(paper.size), hundredths(paper.margins.left()),
        hundredths(paper.margins.top()), hundredths(paper.margins.right()),
        hundredths(paper.margins.bottom()) };
}

std::optional<ChosenPaper> chosenPaper(const PaperSetting &paper)
{
    const auto size = paperFromName(paper.name);
    if (!size)
        return std::nullopt;
    return ChosenPaper { *size,
        QMarginsF(
            paper.left / 100.0, paper.top / 100.0, paper.right / 100.0, paper.bottom / 100.0) };
}

QFont optionsFont(QFont base, const Options &options)
{
    base.setFamily(QString::fromStdString(options.fontName));
    base.setPointSize(options.fontSize);
    applyStyle(base, options.fontStyle);
    return base;
}

void takeFont(Options &options, const QFont &font)
{
    options.fontName = font.family().toStdString();
    // Qt gives -1 for a font sized in pixels; the options then keep the size they had.
    if (font.pointSize() > 0)
        options.fontSize = font.pointSize();
    options.fontStyle = styleOf(font);
}

} // namespace tarnelle::ui
