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

// The settings file beside the program itself: the portable place.
std::string settingsFilePath(std::string_view programPath);

// What decides where the settings file lives, as found on the running system.
struct SettingsPlace
{
    bool fileBesideProgram = false; // a settings file is there already
    bool programFolderWritable = false; // one could be created there
    std::string configHome; // $XDG_CONFIG_HOME (on Windows %APPDATA%); may be empty
    std::string home; // $HOME; may be empty
};

// Where the settings file lives. Beside the program when one is there already or the folder
// can be written: the portable use, a program folder on a stick or a share. Otherwise (an
// installed copy in a system folder) in the user's configuration folder, in a folder of the
// program's own: $XDG_CONFIG_HOME/tarnelle/, ~/.config/tarnelle/ when that is not set or not an
// absolute path; on Windows %APPDATA%\\tarnelle\\. Beside the program again when neither is known.
std::string settingsFilePath(std::string_view programPath, const SettingsPlace &place);

// The program's own folder in the user's configuration folder, or empty when neither is known.
std::string userSettingsFolder(const SettingsPlace &place);

} // namespace tarnelle::settings
