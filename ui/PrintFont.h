#pragma once

#include <memory>

class QFont;

namespace tarnelle::print {
class FontFile;
}

namespace tarnelle::ui {

// The font file the platform draws `font` from (the one the preview shows), opened for the
// document writers; null where the platform cannot name the file or the file's outlines
// cannot be embedded, and the job then prints through Qt.
std::unique_ptr<print::FontFile> printFontFile(const QFont &font);

} // namespace tarnelle::ui
