/*
 * Builds the texts that document errors carry, with the path put into them as UTF-8.
 */
#include "document/DocumentError.h"

namespace tarnelle::document {

std::string displayName(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    // u8string() yields char8_t, which does not convert to std::string, so the bytes are copied
    // over.
    return std::string(text.begin(), text.end());
}

std::string failureText(
    const char *action, const std::filesystem::path &path, const std::string &reason)
{
    return std::string("Cannot ") + action + " \"" + displayName(path) + "\": " + reason;
}

FileChangedError::FileChangedError(const std::filesystem::path &path)
    : DocumentError("The file \"" + displayName(path) + "\" changed since it was opened.")
{ }

} // namespace tarnelle::document
