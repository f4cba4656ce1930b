#pragma once

#include "document/Encoding.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnelle::document {

// How a file's bytes split into the records the program shows as lines.
struct RecordFormat
{
    enum class Kind {
        Lines, // text with line ends
        Fixed, // records of `length` bytes one after another; trailing blanks are not text
        Variable, // records led by a record descriptor word, with or without block descriptors
    };
    Kind kind = Kind::Lines;
    std::uint32_t length = 0; // Fixed only: 1 to kMaxRecordLength

    static constexpr std::uint32_t kMaxRecordLength = 32760;

    bool operator==(const RecordFormat &) const = default;
};

// How the descriptors of a variable-record file are laid out.
enum class VariableLayout {
    Rdw, // LL LL 00 00 before each record
    Blocked, // blocks led by a block descriptor of the same shape, holding RDW records
    Swapped, // 00 00 LL LL before each record
};

// What the first column of each record means.
enum class CarriageControl { None, Asa, Machine };

// What the user asked for; an empty field is found out from the file.
struct FormatChoice
{
    std::optional<Encoding> encoding;
    std::optional<RecordFormat> records;

    bool operator==(const FormatChoice &) const = default;
};

// What a file is read as.
struct DocumentFormat
{
    // For a text file: Utf8 until the whole file is read, then Windows1252 if it is not valid
    // UTF-8, unless the user asked for one.
    Encoding encoding = Encoding::Utf8;
    RecordFormat records;
    VariableLayout variable = VariableLayout::Rdw;
    // Found for files from a mainframe (EBCDIC, or records); a text file with lines keeps the
    // user's option and says None here.
    CarriageControl control = CarriageControl::None;

    // EBCDIC or records: a file as a mainframe wrote it. Its carriage control is then what the
    // file says, not what the option says.
    bool fromHost() const
    {
        return isEbcdic(encoding) || records.kind != RecordFormat::Kind::Lines;
    }

    bool operator==(const DocumentFormat &) const = default;
};

// What the status bar shows: "EBCDIC 037 · FB 133 · ASA", "Windows-1252 · lines".
std::string describe(const DocumentFormat &format);

} // namespace tarnelle::document
