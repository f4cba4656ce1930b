#pragma once

// The settings file's only contact with the operating system: whole-file reads and atomic
// whole-file replacement. Each platform has its own AtomicFile_<platform>.cpp.

#include <string>
#include <string_view>

namespace tarnelle::settings::platform {

enum class ReadResult {
    Read, // contents holds every byte of the file
    Missing, // there is no file (nor, possibly, its directory)
    Failed, // something is there but could not be read: no permission, a directory, an I/O error
};

ReadResult readFile(const std::string &path, std::string &contents);

// Puts a new file holding exactly contents in place of path, or leaves path as it was: the
// bytes go to a temporary file in the same directory, which is flushed to the disk and then
// renamed over path. An existing file's permissions (and, where allowed, owner) carry over; a
// symbolic link is followed so that the link stays and its target is replaced. Returns false
// on any failure, after removing the temporary file.
bool replaceFile(const std::string &path, std::string_view contents);

} // namespace tarnelle::settings::platform
