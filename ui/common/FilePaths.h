#pragma once

#include <QString>

#include <filesystem>

namespace tarnelle::ui {

// The file system's own form of a name the user chose: the local 8-bit encoding on POSIX, wide
// characters on Windows, so that any name the dialog returns can be opened.
std::filesystem::path toFsPath(const QString &fileName);

// The name back from the file system's form.
QString fromFsPath(const std::filesystem::path &path);

// The directory part of a file name by this platform's rules, in its native separators.
QString directoryPartOf(const QString &fileName);

// The settings file's path for the running executable, by settings::settingsFilePath's rule
// applied to this system: whether a settings file is beside it, whether its folder can be
// written, and the user's configuration folder. The folder of a settings file in the user's
// configuration folder is created.
QString settingsPathFor(const QString &executablePath);

} // namespace tarnelle::ui
