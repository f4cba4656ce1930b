// Document against a reference splitter that looks at the whole file at once. The document is
// opened with a block size taken from the input, often a few bytes, so line ends, CR LF pairs and
// UTF-8 sequences land across block boundaries.
//
// Input: byte 0 picks the block size; byte 1 sometimes pads the file with a run of one byte
// (byte 2) at a place (bytes 3-4), long enough for a line past the index's 16-bit spans and the
// read limit, or for tens of thousands of lines; the rest is the file.

#include "FuzzSupport.h"

#include "document/Document.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tarnelle::document::Document;
using tarnelle::document::Encoding;

struct ReferenceLine
{
    std::size_t begin;
    std::size_t length; // without the line end
    std::size_t span; // with it
};

std::vector<ReferenceLine> splitLines(std::string_view bytes)
{
    std::vector<ReferenceLine> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        std::size_t next = i + 1;
        if (bytes[i] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        lines.push_back({ begin, i - begin, next - begin });
        begin = next;
        i = next - 1;
    }
    if (begin < bytes.size())
        lines.push_back({ begin, bytes.size() - begin, bytes.size() - begin });
    return lines;
}

// Decodes sequence by sequence, checking each code point's range once it is assembled.
bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t cp;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The first `limit` characters: bytes for Windows-1252, whole code points for UTF-8.
std::string_view cut(std::string_view line, std::size_t limit, bool utf8)
{
    if (!utf8)
        return line.substr(0, limit);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (starts && characters++ == limit)
            return line.substr(0, i);
    }
    return line;
}

std::size_t characterCount(std::string_view text, bool utf8)
{
    if (!utf8)
        return text.size();
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::size_t blockSizeFrom(std::uint8_t selector, bool padded)
{
    std::size_t size = selector < 0xE0 ? 1 + selector % 37 : std::size_t(64) << (selector & 15);
    // A padded file read a byte at a time would spend the run in system calls.
    return padded ? size * 97 : size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const tarnelle::fuzz::ScratchDirectory scratch;
    static const std::filesystem::path path = scratch.file("document.txt");

    if (size < 5)
        return 0;
    // Padding makes a run a hundred times slower, so only one input in eight gets it.
    const bool padded = (data[1] & 0xE0) == 0xE0;
    std::string bytes(reinterpret_cast<const char *>(data) + 5, size - 5);
    if (padded) {
        const std::size_t run = 60000 + std::size_t(data[1] & 0x1F) * 300;
        const std::size_t at = (std::size_t(data[3]) << 8 | data[4]) % (bytes.size() + 1);
        bytes.insert(at, run, static_cast<char>(data[2]));
    }
    tarnelle::fuzz::writeWholeFile(path, bytes);

    const std::size_t blockSize = blockSizeFrom(data[0], padded);
    if (tarnelle::fuzz::refusedAsCompressed(bytes, [&] { Document::open(path, {}, blockSize); }))
        return 0;
    std::uint64_t lastDone = 0;
    bool progressInOrder = true;
    const auto document = Document::open(
        path,
        [&](std::uint64_t done, std::uint64_t total) {
            progressInOrder
                = progressInOrder && done >= lastDone && done <= total && total == bytes.size();
            lastDone = done;
        },
        blockSize);
    FUZZ_CHECK(progressInOrder);
    FUZZ_CHECK(lastDone == bytes.size());

    FUZZ_CHECK(document->fileSize() == bytes.size());
    if (document->format().fromHost()) {
        // Bytes that read as a file from a mainframe: its records have their own target. Here
        // only what holds for any document: every line within the read limit, found again at
        // its own offset, and the index covering the file.
        const std::size_t count = document->lineCount();
        for (std::size_t i = 0; i < count; i += 1 + count / 512) {
            FUZZ_CHECK(document->line(i).size() <= Document::kReadLimit);
            FUZZ_CHECK(document->lineAtOffset(document->lineOffset(i)) == i);
        }
        FUZZ_CHECK(count == 0 || document->lineOffset(count - 1) < bytes.size());
        return 0;
    }

    const std::vector<ReferenceLine> lines = splitLines(bytes);
    const bool utf8 = isValidUtf8(bytes);
    FUZZ_CHECK(document->encoding() == (utf8 ? Encoding::Utf8 : Encoding::Windows1252));
    FUZZ_CHECK(document->lineCount() == lines.size());

    std::size_t longest = 0;
    for (const ReferenceLine &line : lines)
        longest = std::max(longest, line.length);
    FUZZ_CHECK(document->longestLineBytes() == longest);

    // Every line of an ordinary file; of tens of thousands, a stretch at either end and every
    // 61st in between, which still visits every position relative to the 64-line anchors.
    const auto checked = [&](std::size_t i) {
        return lines.size() <= 4096 || i < 512 || lines.size() - i <= 512 || i % 61 == 0;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!checked(i))
            continue;
        const ReferenceLine &expected = lines[i];
        const std::string line = document->line(i);
        const std::string_view whole
            = std::string_view(bytes).substr(expected.begin, expected.length);
        FUZZ_CHECK(line == cut(whole, Document::kReadLimit, utf8));
        FUZZ_CHECK(characterCount(line, utf8) <= Document::kReadLimit);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    }
    FUZZ_CHECK(document->line(lines.size()).empty());

    // Byte counts of line ranges: a few from the input, and the whole file.
    if (!lines.empty()) {
        FUZZ_CHECK(document->bytesOfLines(0, lines.size() - 1) == bytes.size());
        const std::size_t first = data[3] % lines.size();
        const std::size_t last = std::max(first, std::size_t(data[4]) % lines.size());
        const std::size_t expected = lines[last].begin + lines[last].span - lines[first].begin;
        FUZZ_CHECK(document->bytesOfLines(first, last) == expected);
        if (last > first)
            FUZZ_CHECK(document->bytesOfLines(last, first) == 0);
        FUZZ_CHECK(document->bytesOfLines(first, lines.size()) == 0);
    }
    return 0;
}
