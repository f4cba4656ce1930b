/*
 * Turns a format choice into its written names and back. An empty optional and the name "auto"
 * stand for each other in both directions. The readers change the caller's choice only once the
 * whole name has been accepted, and PartialChoice then lays what was named over a remembered
 * choice.
 */
#include "document/FormatKeys.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnelle::document {

namespace {

constexpr std::string_view kAuto = "auto";

bool sameLetters(std::string_view a, std::string_view b)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 0x7F can have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string encodingChoiceKey(const std::optional<Encoding> &encoding)
{
    return std::string(encoding ? encodingKey(*encoding) : kAuto);
}

std::string recordsChoiceKey(const std::optional<RecordFormat> &records)
{
    if (!records)
        return std::string(kAuto);
    switch (records->kind) {
    case RecordFormat::Kind::Lines:
        return "lines";
    case RecordFormat::Kind::Fixed:
        return "fb:" + std::to_string(records->length);
    case RecordFormat::Kind::Variable:
        return "vb";
    }
    return std::string(kAuto);
}

bool readEncodingChoice(std::string_view key, FormatChoice &choice)
{
    if (sameLetters(key, kAuto)) {
        choice.encoding.reset();
        return true;
    }
    const std::optional<Encoding> encoding = encodingFromKey(key);
    if (!encoding)
        return false;
    choice.encoding = encoding;
    return true;
}

bool readRecordsChoice(std::string_view key, FormatChoice &choice)
{
    if (sameLetters(key, kAuto)) {
        choice.records.reset();
        return true;
    }
    if (sameLetters(key, "lines")) {
        choice.records = RecordFormat { RecordFormat::Kind::Lines, 0 };
        return true;
    }
    if (sameLetters(key, "vb")) {
        choice.records = RecordFormat { RecordFormat::Kind::Variable, 0 };
        return true;
    }
    constexpr std::string_view fixed = "fb:";
    // The size test also refuses a bare "fb:" with no digits.
    if (key.size() <= fixed.size() || !sameLetters(key.substr(0, fixed.size()), fixed))
        return false;
    const std::string_view digits = key.substr(fixed.size());
    std::uint32_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // The number must use up the whole rest: "fb:133" gives 133, while "fb:80x" stops at the x and
    // is refused, as are "fb:0", "fb:32761" and a number too large for 32 bits.
    if (error != std::errc() || end != digits.data() + digits.size() || length < 1
        || length > RecordFormat::kMaxRecordLength)
        return false;
    choice.records = RecordFormat { RecordFormat::Kind::Fixed, length };
    return true;
}

std::string encodingChoiceKeys()
{
    std::string keys(kAuto);
    for (const Encoding encoding : kEncodings) {
        keys += '|';
        keys += encodingKey(encoding);
    }
    return keys;
}

FormatChoice PartialChoice::over(const FormatChoice &base) const
{
    // The outer optional tells whether the field was named, the inner one what was named. A named
    // "auto" is thus a filled outer with an empty inner, and clears the base's value.
    FormatChoice choice = base;
    if (encoding)
        choice.encoding = *encoding;
    if (records)
        choice.records = *records;
    return choice;
}

} // namespace tarnelle::document
