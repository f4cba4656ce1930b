#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tarnelle::document {

// Why a document could not be opened or read. The text names the file and the reason, and is
// what the user sees.
class DocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The file was changed in place (its size or modification time differ from those it had when it
// was opened). Lines read now could mix old and new text, so none are read: the file must be
// opened again.
class FileChangedError : public DocumentError
{
public:
    explicit FileChangedError(const std::filesystem::path &path);
};

// The file name as the user knows it, in UTF-8.
std::string displayName(const std::filesystem::path &path);

// `Cannot <action> "<file>": <reason>`
std::string failureText(
    const char *action, const std::filesystem::path &path, const std::string &reason);

} // namespace tarnelle::document
