#pragma once

#include <string>
#include <string_view>

namespace tarnelle::settings {

// Which characters end a directory name. Windows names may also use "/" and a drive's ":"
// ("C:report.txt" lives in the current directory of drive C:).
enum class PathRules { Posix, Windows };

#ifdef _WIN32
inline constexpr PathRules nativePathRules = PathRules::Windows;
#else
inline constexpr PathRules nativePathRules = PathRules::Posix;
#endif

// The name up to and including its last separator; empty when it has none. The separator is
// kept so that a file name can be appended directly, and so that the open dialog's remembered
// directory of "/reports/a.txt" is "/reports/".
std::string directoryPart(std::string_view path, PathRules rules);
std::string directoryPart(std::string_view path);

// Where the settings file lives: beside the program itself.
std::string settingsFilePath(std::string_view programPath);

} // namespace tarnelle::settings
