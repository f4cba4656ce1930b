#pragma once

// The options value in the Qt types the printer and the view take.

#include "ui/options/Options.h"
#include "ui/printing/Paper.h"

#include <QFont>
#include <QPageLayout>

#include <optional>

namespace tarnelle::ui {

QPageLayout::Orientation qtOrientation(print::Orientation orientation);
print::Orientation orientationOf(QPageLayout::Orientation orientation);

// The paper as the settings keep it, and back; nothing for a name that is no paper.
PaperSetting paperSetting(const ChosenPaper &paper);
std::optional<ChosenPaper> chosenPaper(const PaperSetting &paper);

// `base` in the options' font: its family, point size and style.
QFont optionsFont(QFont base, const Options &options);
// The options with the family, point size and style of `font`.
void takeFont(Options &options, const QFont &font);

} // namespace tarnelle::ui
