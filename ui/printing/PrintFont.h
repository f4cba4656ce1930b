#pragma once

#include "print/writers/FontMetrics.h"

#include <cstddef>
#include <memory>

class QFont;
class QPrinter;

namespace tarnelle::print {
class FontFile;
}

namespace tarnelle::ui {

// The font file the platform draws `font` from (the one the preview shows), opened for the
// document writers; null where the platform cannot name the file or the file's outlines
// cannot be embedded, and the job then prints through Qt.
std::unique_ptr<print::FontFile> printFontFile(const QFont &font);
// How many font files printFontFile() has opened: what tests count to see that a job and fit to
// width open the file once.
std::size_t printFontFileOpens();

// The printer's page as the document writers take it: the same printable area, in the same
// device units, as Qt's printer surface has, so the text lands where it does through Qt.
print::PageGeometry pageGeometryOf(const QPrinter &printer);
// The print font's size and decorations, for the document writers.
print::TextStyle textStyleOf(const QFont &font);

} // namespace tarnelle::ui
