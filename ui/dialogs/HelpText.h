#pragma once

#include <QString>

namespace tarnelle::ui {

// The text of the Help window: plain lines joined by '\n', with tab characters that line the
// command explanations up at a tab stop of eight characters.
extern const char *const kHelpText;

QString helpText();

} // namespace tarnelle::ui
