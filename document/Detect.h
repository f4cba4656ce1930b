#pragma once

#include "document/Records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnelle::document {

// What a file looks like from its first and last bytes.
struct Detection
{
    DocumentFormat format;
    // Empty, or why the format is a guess the user should correct, for example "Record length
    // not found: choose it in Report Format."
    std::string problem;
    // A text file whose column 1 holds ASA codes, among them "+" or skips to channels: codes
    // that only ASA carriage control acts on, and that the basic one prints as text.
    bool asaCodesAsText = false;
};

inline constexpr std::size_t kDetectSampleBytes = std::size_t(64) * 1024;

// Finds the file's code page, records and carriage control from its first and last
// kDetectSampleBytes (`head` and `tail`; the same bytes when the file is that small) and its
// size. What `choice` fixes is taken as it is, and only the rest is found. Any input is
// answered: nothing here can fail, loop long or read past the samples.
Detection detectFormat(std::string_view head, std::string_view tail, std::uint64_t fileSize,
    const FormatChoice &choice);

// "gzip", "zstd", "xz" or "bzip2" when the file's first bytes are that compressor's signature,
// else empty. Only the whole signature counts: "BZh" alone is text a report may start with.
std::string_view compressionOf(std::string_view head);

} // namespace tarnelle::document
