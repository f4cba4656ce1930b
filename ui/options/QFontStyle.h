#pragma once

#include "settings/FontStyles.h"

#include <QFont>
#include <QString>

namespace tarnelle::ui {

settings::FontStyle styleOf(const QFont &font);
void applyStyle(QFont &font, settings::FontStyle style);

// `target` with the name, point size and style of `source`; nothing else is copied.
QFont copyNameSizeStyle(const QFont &target, const QFont &source);
QFont copyNameSizeStyle(
    const QFont &target, const QString &family, int pointSize, bool bold, bool italic);

} // namespace tarnelle::ui
