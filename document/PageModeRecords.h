#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnelle::document {

// Page-mode (AFP) records that a printout or a text left out: they hold no text. The user hears
// how many, and where the first one is, to find it in the file.
struct PageModeRecords
{
    std::size_t count = 0;
    std::size_t first = 0; // the first record's index, from 0
    std::optional<std::uint64_t> firstOffset; // where it starts in the file, when known

    // Record `index` was left out.
    void add(std::size_t index, std::optional<std::uint64_t> offset)
    {
        if (count++ == 0) {
            first = index;
            firstOffset = offset;
        }
    }

    // One sentence, such as "Record 141 at offset 18 753 is page-mode (AFP) data and was left
    // out."; empty when none was.
    std::string note() const;
};

// Digits in groups of three apart, as the program writes long numbers: "18 753".
std::string groupedDigits(std::uint64_t number);

} // namespace tarnelle::document
