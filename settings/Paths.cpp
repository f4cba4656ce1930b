/*
 * Decides where the settings file lives by string work alone. Nothing here looks at the disk or
 * creates a folder, so the caller has to fill SettingsPlace first. The folder strings handed from
 * one function to the next are either empty or end in a separator, which lets the file name be
 * appended as it is.
 */
#include "settings/Paths.h"

#include "settings/Keys.h"

namespace tarnelle::settings {

std::string directoryPart(std::string_view path, PathRules rules)
{
    const std::string_view separators = rules == PathRules::Windows ? "\\/:" : "/";
    const std::size_t last = path.find_last_of(separators);
    if (last == std::string_view::npos)
        return {};
    // Windows rules turn "C:report.txt" into "C:", and both rules turn "/a.txt" into "/"; without
    // its separator either would name something else.
    return std::string(path.substr(0, last + 1));
}

std::string directoryPart(std::string_view path)
{
    return directoryPart(path, nativePathRules);
}

std::string settingsFilePath(std::string_view programPath)
{
    return directoryPart(programPath) + std::string(keys::FileName);
}

namespace {

bool isAbsolute(std::string_view path)
{
    // front() on an empty view is undefined, so this test comes first.
    if (path.empty())
        return false;
    if (nativePathRules == PathRules::Posix)
        return path.front() == '/';
    // "C:\", "C:/" or a share's "\\server"
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        || path.rfind("\\\\", 0) == 0;
}

constexpr char nativeSeparator = nativePathRules == PathRules::Windows ? '\\' : '/';

// Needs a folder that is not empty: back() is undefined otherwise. userSettingsFolder passes only
// absolute paths or ones built from them.
bool endsInSeparator(std::string_view folder)
{
    return folder.back() == '/' || (nativePathRules == PathRules::Windows && folder.back() == '\\');
}

std::string joined(std::string folder, std::string_view name)
{
    if (!endsInSeparator(folder))
        folder += nativeSeparator;
    return folder.append(name);
}

} // namespace

std::string userSettingsFolder(const SettingsPlace &place)
{
    std::string configHome;
    // A relative value counts as unset, so the folder does not depend on the current directory.
    if (isAbsolute(place.configHome))
        configHome = place.configHome;
    else if (isAbsolute(place.home))
        configHome = joined(place.home, ".config");
    else
        return {};
    return joined(configHome, "tarnelle") + nativeSeparator;
}

std::string settingsFilePath(std::string_view programPath, const SettingsPlace &place)
{
    if (place.fileBesideProgram || place.programFolderWritable)
        return settingsFilePath(programPath);
    const std::string folder = userSettingsFolder(place);
    if (folder.empty())
        return settingsFilePath(programPath);
    return folder + std::string(keys::FileName);
}

} // namespace tarnelle::settings
