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
};

inline constexpr std::size_t kDetectSampleBytes = std::size_t(64) * 1024;

// Finds the file's code page, records and carriage control from its first and last
// kDetectSampleBytes (`head` and `tail`; the same bytes when the file is that small) and its
// size. What `choice` fixes is taken as it is, and only the rest is found. Any input is
// answered: nothing here can fail, loop long or read past the samples.
Detection detectFormat(std::string_view head, std::string_view tail, std::uint64_t fileSize,
    const FormatChoice &choice);

} // namespace tarnelle::document
