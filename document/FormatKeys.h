#pragma once

#include "document/Records.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnelle::document {

// The names a format choice is written with, on the command line and in the settings file: the
// code page "auto" or its encodingKey() ("ibm037"), the records "auto", "lines", "fb:N" or "vb".
// Names are read without regard to case.

std::string encodingChoiceKey(const std::optional<Encoding> &encoding);
std::string recordsChoiceKey(const std::optional<RecordFormat> &records);

// Set the field of `choice` the name stands for ("auto" clears it); false, with `choice` as it
// was, for a name that is none of the above or a length outside 1 to kMaxRecordLength.
bool readEncodingChoice(std::string_view key, FormatChoice &choice);
bool readRecordsChoice(std::string_view key, FormatChoice &choice);

// Every name the code page takes, "auto|utf-8|…|ibm1148", and the records', for a usage error.
std::string encodingChoiceKeys();
inline constexpr std::string_view kRecordsChoiceKeys = "auto|lines|fb:N|vb";

// Some fields of a choice: what a command line names. What it names wins, "auto" included; what
// it leaves out is taken from `base` (the choice remembered for the file).
struct PartialChoice
{
    std::optional<std::optional<Encoding>> encoding;
    std::optional<std::optional<RecordFormat>> records;

    bool empty() const { return !encoding && !records; }
    FormatChoice over(const FormatChoice &base) const;
};

} // namespace tarnelle::document
