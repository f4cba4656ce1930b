// IniFile over a real file: the input is a settings file (garbage, long lines, duplicates and
// all), a few keys to read and one key to write.
//
// Checked, for every write:
//  - names the layout can't hold are refused with WriteError and the file is left alone;
//  - any other write succeeds, and the value reads back as written (blanks at its ends trimmed,
//    cut to the 1023-character read limit);
//  - the bytes outside the written entry are kept: the change is either an edit within one
//    line, of a key that was there, or an insertion of at most a few lines, for one that wasn't;
//  - every other key reads the same before and after.

#include "FuzzSupport.h"

#include "settings/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using tarnelle::settings::IniFile;
using tarnelle::settings::WriteError;

constexpr std::size_t kReadLimit = 1023;
// No value can hold a line break, so a read that returns this found nothing.
const std::string kAbsent = "\n<absent>";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether a "[section]" line and a "key=value" line can carry these names and this value and
// read back as them.
bool writable(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    return !key.empty() && key[0] != '[' && key[0] != ';' && key[0] != '#';
}

// Names the file itself uses: a section's name or an entry's key from one of its lines, so that
// reads and writes often hit what is there.
std::vector<std::string> namesIn(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin < text.size() && names.size() < 64) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        const std::size_t equals = line.find('=');
        if (open != std::string_view::npos && close != std::string_view::npos && open < close)
            names.emplace_back(line.substr(open + 1, close - open - 1));
        else if (equals != std::string_view::npos)
            names.emplace_back(line.substr(0, equals));
        begin = end + 1;
    }
    return names;
}

std::string pickName(FuzzedDataProvider &input, const std::vector<std::string> &fileNames)
{
    static const std::array<const char *, 10> known
        = { "Options", "Position", "Font", "Path", "Font Name", "Left", "a", "A", " a\t", "" };
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return known[input.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
    case 1:
        if (!fileNames.empty()) {
            std::string name
                = fileNames[input.ConsumeIntegralInRange<std::size_t>(0, fileNames.size() - 1)];
            if (input.ConsumeBool()) {
                for (char &c : name)
                    c = (c >= 'a' && c <= 'z')   ? char(c - 32)
                        : (c >= 'A' && c <= 'Z') ? char(c + 32)
                                                 : c;
            }
            return name;
        }
        [[fallthrough]];
    default:
        return input.ConsumeRandomLengthString(64);
    }
}

struct Read
{
    std::string section;
    std::string key;
    std::string value;
};

// Where two texts differ: the common prefix and suffix lengths, not overlapping in either.
std::pair<std::size_t, std::size_t> commonEnds(std::string_view a, std::string_view b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    return { prefix, suffix };
}

std::size_t lineBreakBytes(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }));
}

// The lines' contents, without their line ends: "\r\n", "\n" and a lone "\r" each end one.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // A plain loop: find_first_of calls memchr once a byte, which megabyte lines notice.
        std::size_t end = begin;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const tarnelle::fuzz::ScratchDirectory scratch;
    static const std::filesystem::path path = scratch.file("settings.ini");

    FuzzedDataProvider input(data, size);
    const auto shape = input.ConsumeIntegral<std::uint8_t>();
    const bool missing = (shape & 0x07) == 0x07; // never with the megabyte line below
    std::string content = input.ConsumeRandomLengthString(size);
    const bool megabyte = shape == 0xA8;
    if (megabyte) {
        // A megabyte line somewhere, of one byte over and over; rare, as it is slow.
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, content.size());
        content.insert(
            at, std::size_t(1) << 20, static_cast<char>(input.ConsumeIntegral<std::uint8_t>()));
    }

    std::error_code error;
    std::filesystem::remove(path, error);
    if (!missing)
        tarnelle::fuzz::writeWholeFile(path, content);

    IniFile ini(path.string());
    const std::vector<std::string> fileNames = namesIn(content);

    std::vector<Read> reads;
    // Every read parses the whole file; a megabyte file gets one.
    const int readCount = input.ConsumeIntegralInRange(0, megabyte ? 1 : 4);
    for (int i = 0; i < readCount; ++i) {
        Read read { pickName(input, fileNames), pickName(input, fileNames), {} };
        read.value = ini.readString(read.section, read.key, kAbsent);
        FUZZ_CHECK(read.value == kAbsent || read.value.size() <= kReadLimit);
        FUZZ_CHECK(read.value == kAbsent || !hasLineBreak(read.value));
        reads.push_back(std::move(read));
    }
    // The integer and flag readers on the same keys: only that they hold up.
    if (!reads.empty()) {
        (void)ini.readInteger(reads[0].section, reads[0].key, 7);
        (void)ini.readBool(reads[0].section, reads[0].key, true);
    }

    const std::string section = pickName(input, fileNames);
    const std::string key = pickName(input, fileNames);
    std::string value = input.ConsumeRandomLengthString(1500);
    if (input.ConsumeBool() && !value.empty()) {
        while (value.size() < 1100)
            value += value;
    }
    const bool existed = ini.readString(section, key, kAbsent) != kAbsent;

    bool refused = false;
    try {
        ini.writeString(section, key, value);
    } catch (const WriteError &) {
        refused = true;
    }
    bool exists = false;
    const std::string after = tarnelle::fuzz::readWholeFile(path, exists);

    if (!writable(section, key, value)) {
        FUZZ_CHECK(refused);
        FUZZ_CHECK(exists == !missing);
        FUZZ_CHECK(missing || after == content);
        return 0;
    }
    FUZZ_CHECK(!refused);
    FUZZ_CHECK(exists);
    const std::string_view before = missing ? std::string_view() : std::string_view(content);

    FUZZ_CHECK(ini.readString(section, key, kAbsent) == trim(value).substr(0, kReadLimit));

    const auto [prefix, suffix] = commonEnds(before, after);
    const std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
    const std::string_view added
        = std::string_view(after).substr(prefix, after.size() - prefix - suffix);
    // And line by line, so that a new line end can't run into an old one unnoticed.
    const std::vector<std::string_view> oldLines = linesOf(before);
    const std::vector<std::string_view> newLines = linesOf(after);
    std::size_t same = 0;
    while (same < oldLines.size() && same < newLines.size() && oldLines[same] == newLines[same])
        ++same;
    if (existed) {
        // The value's bytes, within its own line.
        FUZZ_CHECK(lineBreakBytes(removed) == 0 && lineBreakBytes(added) == 0);
        FUZZ_CHECK(newLines.size() == oldLines.size());
        FUZZ_CHECK(same + 1 >= oldLines.size()
            || std::equal(
                oldLines.begin() + same + 1, oldLines.end(), newLines.begin() + same + 1));
    } else {
        // Only new lines: a line end for a last line without one, a section, the entry.
        FUZZ_CHECK(removed.empty());
        FUZZ_CHECK(lineBreakBytes(added) <= 6);
        FUZZ_CHECK(added.size() <= section.size() + key.size() + value.size() + 10);
        const std::size_t inserted = newLines.size() - oldLines.size();
        FUZZ_CHECK(newLines.size() > oldLines.size() && inserted <= 2);
        FUZZ_CHECK(std::equal(
            oldLines.begin() + same, oldLines.end(), newLines.begin() + same + inserted));
    }

    for (const Read &read : reads) {
        if (sameName(read.section, section) && sameName(read.key, key))
            continue;
        FUZZ_CHECK(ini.readString(read.section, read.key, kAbsent) == read.value);
    }
    return 0;
}
