#pragma once

// Makes files as a mainframe hands them over, from ASCII report lines that carry their ASA code
// in column 1: fixed records, variable records with their descriptor words, EBCDIC lines. Plain
// C++ on the document library's code pages, for every test binary.

#include "document/Encoding.h"
#include "document/Records.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelle::hostreports {

using document::Encoding;
using document::VariableLayout;

// The ASCII text in the bytes of `page`; a character the page lacks is a mistake in the test.
inline std::string encode(std::string_view ascii, Encoding page)
{
    std::string bytes;
    bytes.reserve(ascii.size());
    for (char c : ascii) {
        const std::optional<unsigned char> byte = document::encodeCharacter(char32_t(c), page);
        if (!byte)
            throw std::invalid_argument("the code page has no '" + std::string(1, c) + "'");
        bytes += char(*byte);
    }
    return bytes;
}

// FB-n: each line padded to `length` with the page's blank.
inline std::string fixedRecords(
    const std::vector<std::string> &lines, std::size_t length, Encoding page)
{
    const std::string blank = encode(" ", page);
    std::string bytes;
    for (const std::string &line : lines) {
        if (line.size() > length)
            throw std::invalid_argument("longer than the record: " + line);
        bytes += encode(line, page);
        bytes.append(length - line.size(), blank[0]);
    }
    return bytes;
}

// A record or block descriptor word: the length counts the word itself.
inline std::string descriptor(std::size_t length, bool swapped = false)
{
    if (length < 4 || length > document::RecordFormat::kMaxRecordLength)
        throw std::invalid_argument("no descriptor holds " + std::to_string(length));
    const std::string word = { char(length >> 8), char(length & 0xFF) };
    return swapped ? std::string(2, '\0') + word : word + std::string(2, '\0');
}

// VB: each line as long as it is, after its RDW; Blocked puts `perBlock` records in each block.
inline std::string variableRecords(const std::vector<std::string> &lines, Encoding page,
    VariableLayout layout = VariableLayout::Rdw, std::size_t perBlock = 8)
{
    std::vector<std::string> records;
    records.reserve(lines.size());
    for (const std::string &line : lines)
        records.push_back(
            descriptor(line.size() + 4, layout == VariableLayout::Swapped) + encode(line, page));
    if (layout != VariableLayout::Blocked) {
        std::string bytes;
        for (const std::string &record : records)
            bytes += record;
        return bytes;
    }
    std::string bytes;
    for (std::size_t first = 0; first < records.size(); first += perBlock) {
        std::string block;
        for (std::size_t i = first; i < records.size() && i < first + perBlock; ++i)
            block += records[i];
        bytes += descriptor(block.size() + 4) + block;
    }
    return bytes;
}

// Where record `index`'s RDW sits in variableRecords(lines, page) (RDWs or swapped, no blocks).
inline std::size_t descriptorOffset(const std::vector<std::string> &lines, std::size_t index)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < index && i < lines.size(); ++i)
        offset += lines[i].size() + 4;
    return offset;
}

// Lines, each followed by `end` (EBCDIC's NL by default; X'25', X'0D25'... as the host wrote).
inline std::string ebcdicLines(
    const std::vector<std::string> &lines, Encoding page, std::string_view end = "\x15")
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += encode(line, page) + std::string(end);
    return bytes;
}

// A 133-column report with ASA codes: pages of 50 records, each page a "1" heading with its page
// number, a "0" column heading, a "-" first row and " " rows; every seventh row holds brackets
// (the bytes that tell 1047 from 037) unless `brackets` is false. No line has trailing blanks.
inline std::vector<std::string> sampleReport(std::size_t records = 150, bool brackets = true)
{
    const auto padded = [](std::string text, std::size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    const auto number = [](std::size_t value, std::size_t width) {
        const std::string digits = std::to_string(value);
        return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
    };
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t row = i % 50;
        if (row == 0) {
            lines.push_back(padded("1TARNELLE SAMPLE REPORT        DAILY ACCOUNT BALANCES", 124)
                + "PAGE" + number(i / 50 + 1, 5));
        } else if (row == 1) {
            lines.push_back("0ACCOUNT   NAME                  BRANCH      BALANCE   STATUS");
        } else {
            const char code = row == 2 ? '-' : ' ';
            const std::string status = brackets && i % 7 == 0 ? "[HELD]" : "OPEN";
            lines.push_back(std::string(1, code) + number(100000 + i * 37, 7) + "   "
                + padded("CUSTOMER " + std::to_string(i), 22) + padded("NORTH", 8)
                + number(i * 1234 % 99991, 11) + ".00   " + status);
        }
    }
    return lines;
}

} // namespace tarnelle::hostreports
