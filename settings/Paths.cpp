#include "settings/Paths.h"

#include "settings/Keys.h"

namespace tarnelle::settings {

std::string directoryPart(std::string_view path, PathRules rules)
{
    const std::string_view separators = rules == PathRules::Windows ? "\\/:" : "/";
    const std::size_t last = path.find_last_of(separators);
    if (last == std::string_view::npos)
        return {};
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

} // namespace tarnelle::settings
