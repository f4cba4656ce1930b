#pragma once

#include "print/PrintJob.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelle::print {

// How a record shows among the rows of a view of the file, in a mode that prints on forms.
enum class RowKind : std::uint8_t {
    // Prints a line of its own.
    Prints,
    // Prints over the line printed before it: an ASA "+", or a write after a machine X'01'.
    Overprints,
    // Prints nothing: a machine code that moves the carriage at once or does nothing, or
    // page-mode data.
    Silent,
};

// What the kinds need of a record's code column: its byte, and the character the byte decodes
// to in the document's encoding. An empty record has no code.
struct RecordCode
{
    bool present = false;
    unsigned char byte = 0;
    char32_t character = 0;
};

// Reads the code of record `index`; called only for records that exist.
using CodeReader = std::function<RecordCode(std::size_t index)>;

// The most records merged into one row. A viewer paints a screenful at a time: what it looks
// at for a row must stay a handful of records whatever the file holds.
inline constexpr std::size_t kMaxOverprints = 16;
// The most silent records (no operation, page-mode data) stepped over in a row between a
// machine X'01' and the write that prints over it; past them the write starts a line.
inline constexpr std::size_t kMaxSilentRun = 16;

// The kind of record `index`. Outside the forms modes every record prints. Under ASA codes a
// "+" prints over the record before it (the first record has none, and starts the first line).
// Under machine codes a write prints over the line before when the last write before it was an
// X'01', with nothing between them that moved the carriage.
RowKind rowKind(ControlMode mode, const CodeReader &code, std::size_t index);

// The records that print over record `base`, in file order: the overprint records after it,
// with silent ones between them stepped over, at most kMaxOverprints. Empty when `base` does
// not print a line of its own. `count` is the number of records.
std::vector<std::size_t> overprintsOf(
    ControlMode mode, const CodeReader &code, std::size_t base, std::size_t count);

// A row of text, some of its characters underlined.
struct MergedRow
{
    std::u16string text;
    // One entry for each code unit of `text`; empty when nothing is underlined.
    std::vector<bool> underlined;

    bool isUnderlined(std::size_t column) const
    {
        return column < underlined.size() && underlined[column];
    }
};

// What a record and the records printed over it leave on paper, as one row. Every record is
// whole, its code column included; the row keeps the base's code column and merges the rest,
// column by column, one overprint record after another: a character over a blank (or past the
// row's end) fills it; an underscore over a character, or a character over an underscore,
// gives the character underlined; any other pair keeps the character already there. Characters
// outside the Basic Multilingual Plane (surrogate pairs) fill two blank columns or nothing, and
// are never underlined.
MergedRow mergeRow(std::u16string_view base, const std::vector<std::u16string_view> &overprints);

} // namespace tarnelle::print
