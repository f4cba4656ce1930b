/*
 * Turns Qt's font and printer into what the document writers take: an opened font file, a page in
 * points and a text style. The font goes from Qt's resolved family through a fontconfig match to a
 * path and face index, and a null result at any stage tells the caller that there is no file to
 * embed. The page and style conversions only read their arguments.
 */
#include "ui/printing/PrintFont.h"

#include "print/writers/FontFile.h"

#include <QFont>
#include <QFontInfo>
#include <QPrinter>

#if defined(TARNELLE_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace tarnelle::ui {

namespace {

std::atomic<std::size_t> fontFileOpens { 0 };

} // namespace

std::size_t printFontFileOpens()
{
    return fontFileOpens;
}

std::unique_ptr<print::FontFile> printFontFile(const QFont &font)
{
#if defined(TARNELLE_HAVE_FONTCONFIG)
    // Qt resolves a family through fontconfig as well: ask it the same question, with the
    // family Qt settled on, so both end at the same file.
    const QFontInfo resolved(font);
    FcPattern *pattern = FcPatternCreate();
    const QByteArray family = resolved.family().toUtf8();
    // The pattern keeps its own copy of the string, so family need not outlive it.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(resolved.weight()));
    FcPatternAddInteger(pattern, FC_SLANT, resolved.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch() expects both substitutions to have been made; they apply the configured rules
    // and fill in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8 *file = nullptr;
    int index = 0;
    std::string path;
    // The string belongs to match, so it is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char *>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    FcPatternDestroy(match);
    if (path.empty())
        return nullptr;
    try {
        // Counted before the file is opened, so a failed attempt counts too.
        ++fontFileOpens;
        // The low 16 bits are the face within the file; fontconfig uses the high bits for a
        // variable font's named instance. 0x20001 gives face 1.
        auto face = std::make_unique<print::FontFile>(path, index & 0xFFFF);
        if (!face->hasTrueTypeOutlines())
            return nullptr;
        return face;
    } catch (const std::runtime_error &) {
        return nullptr;
    }
#else
    (void)font;
    return nullptr;
#endif
}

print::PageGeometry pageGeometryOf(const QPrinter &printer)
{
    print::PageGeometry geometry;
    const QPageLayout page = printer.pageLayout();
    const QRectF full = page.fullRectPoints();
    const QRectF paint = page.paintRectPoints();
    // Kept at 1 or more because it is the divisor below.
    const int resolution = std::max(1, printer.resolution());
    geometry.paperWidth = full.width();
    geometry.paperHeight = full.height();
    geometry.left = paint.left();
    geometry.top = paint.top();
    // Device units become points, 72 to the inch: 4,800 units at 600 dpi are 576 points.
    geometry.printableWidth = printer.width() * 72.0 / resolution;
    geometry.printableHeight = printer.height() * 72.0 / resolution;
    geometry.mediaName = page.pageSize().key().toStdString();
    geometry.resolution = resolution;
    return geometry;
}

print::TextStyle textStyleOf(const QFont &font)
{
    print::TextStyle style;
    // A font sized in pixels reports -1 here, so the size is taken from the font Qt resolved.
    style.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    style.underline = font.underline();
    style.strikeOut = font.strikeOut();
    return style;
}

} // namespace tarnelle::ui
