// Document over files read as records: fixed, variable (RDWs, blocks, swapped) and EBCDIC lines,
// whatever the bytes. The record chain is checked against a reference walk over the whole file,
// every record's stretch against its neighbours, and find against the records it must stay in.
//
// Input: byte 0 picks the block size; byte 1 the format (and a fixed record length with byte 2);
// bytes 3-4 a needle's place and length in the file; the rest is the file.

#include "FuzzSupport.h"

#include "document/Detect.h"
#include "document/Document.h"
#include "document/Search.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarnelle::document;

struct Reference
{
    std::vector<std::string_view> records; // the text of each good record
    std::size_t brokenAt = std::string_view::npos; // offset of the wrong descriptor
};

std::uint32_t lengthAt(std::string_view bytes, std::size_t at, bool swapped)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    return swapped ? (byte(2) << 8 | byte(3)) : (byte(0) << 8 | byte(1));
}

bool restIsZero(std::string_view bytes, std::size_t at, bool swapped)
{
    const std::size_t from = swapped ? 0 : 2;
    return bytes[at + from] == '\0' && bytes[at + from + 1] == '\0';
}

// RDWs one after another, plain or swapped.
Reference walkRdws(std::string_view bytes, bool swapped)
{
    Reference ref;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) {
            ref.brokenAt = at;
            break;
        }
        const std::uint32_t length = lengthAt(bytes, at, swapped);
        if (!restIsZero(bytes, at, swapped) || length < 4 || length > 32760
            || length > bytes.size() - at) {
            ref.brokenAt = at;
            break;
        }
        ref.records.push_back(bytes.substr(at + 4, length - 4));
        at += length;
    }
    return ref;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const tarnelle::fuzz::ScratchDirectory scratch;
    static const std::filesystem::path path = scratch.file("records");

    if (size < 5)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data) + 5, size - 5);
    tarnelle::fuzz::writeWholeFile(path, bytes);
    const std::size_t blockSize = 1 + data[0] % 41;

    FormatChoice choice;
    choice.encoding = Encoding::Ibm037;
    switch (data[1] % 4) {
    case 0:
        choice.records = RecordFormat { RecordFormat::Kind::Fixed, 1U + data[2] % 40U };
        break;
    case 1:
    case 2:
        choice.records = RecordFormat { RecordFormat::Kind::Variable, 0 };
        break;
    default:
        choice.records = RecordFormat {};
        break;
    }
    if (data[1] & 0x80)
        choice.encoding = Encoding::Windows1252;
    if (tarnelle::fuzz::refusedAsCompressed(
            bytes, [&] { Document::open(path, choice, {}, blockSize); }))
        return 0;
    const auto document = Document::open(path, choice, {}, blockSize);
    const std::size_t count = document->lineCount();
    FUZZ_CHECK(document->fileSize() == bytes.size());
    FUZZ_CHECK(count == 0 ? bytes.empty() : document->bytesOfLines(0, count - 1) == bytes.size());

    // Each record's stretch follows the one before; its text lies inside it.
    const bool lines = choice.records->kind == RecordFormat::Kind::Lines;
    std::uint64_t expectedStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t start = document->lineOffset(i);
        const std::uint64_t next = document->lineOffset(i + 1);
        const std::uint64_t text = document->lineDataOffset(i);
        const std::uint64_t length = document->lineBytes(i);
        FUZZ_CHECK(start == expectedStart);
        FUZZ_CHECK(next > start);
        FUZZ_CHECK(text >= start && text + length <= next);
        FUZZ_CHECK(document->lineAtOffset(start) == i);
        const std::string whole = document->lineBytesAt(i, 0, bytes.size());
        FUZZ_CHECK(whole == std::string_view(bytes).substr(text, length));
        FUZZ_CHECK(document->line(i) == whole.substr(0, Document::kReadLimit));
        FUZZ_CHECK(lines || length <= std::max<std::uint64_t>(32760, Document::kRawRowBytes));
        expectedStart = next;
    }
    FUZZ_CHECK(expectedStart == bytes.size());

    // Detection describes the file in the layout it is opened in.
    if (choice.records->kind == RecordFormat::Kind::Variable) {
        const std::string_view all(bytes);
        const std::string_view head = all.substr(0, kDetectSampleBytes);
        const std::string_view tail
            = all.substr(all.size() - std::min(all.size(), kDetectSampleBytes));
        FUZZ_CHECK(detectFormat(head, tail, bytes.size(), choice).format.variable
            == document->format().variable);
    }

    // A plain RDW chain, if that is what was found, gives the reference's records; a break
    // shows the rest as rows.
    if (choice.records->kind == RecordFormat::Kind::Variable
        && document->format().variable != VariableLayout::Blocked) {
        const Reference ref
            = walkRdws(bytes, document->format().variable == VariableLayout::Swapped);
        const std::size_t good = ref.records.size();
        for (std::size_t i = 0; i < good && i < count; ++i)
            FUZZ_CHECK(document->lineBytesAt(i, 0, bytes.size()) == ref.records[i]);
        if (ref.brokenAt == std::string_view::npos) {
            FUZZ_CHECK(count == good && document->problem().empty());
        } else {
            const std::size_t rest = bytes.size() - ref.brokenAt;
            FUZZ_CHECK(
                count == good + (rest + Document::kRawRowBytes - 1) / Document::kRawRowBytes);
            FUZZ_CHECK(document->lineOffset(good) == ref.brokenAt);
            FUZZ_CHECK(document->problem().find(" at offset " + std::to_string(ref.brokenAt) + " ")
                != std::string::npos);
        }
    }
    if (choice.records->kind == RecordFormat::Kind::Fixed) {
        const std::uint32_t n = choice.records->length;
        FUZZ_CHECK(count == (bytes.size() + n - 1) / n);
        FUZZ_CHECK(document->problem().empty() == (bytes.size() % n == 0));
    }

    // A needle cut from the file: a match found lies in one record's text and is the needle.
    if (document->encoding() == Encoding::Windows1252 && !bytes.empty()) {
        const std::size_t from = data[3] % bytes.size();
        // ASCII, so the needle typed is the bytes looked for, and no line end.
        std::string needle = bytes.substr(from, 1 + data[4] % 6);
        for (char &c : needle)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n')
                c = 'x';
        const SearchResult result
            = findText(*document, needle, true, {}, SearchDirection::Forward, {}, 1 + data[0] % 13);
        if (result.status == SearchResult::Status::Found) {
            const TextPosition at = result.match.from;
            FUZZ_CHECK(at.line < count);
            FUZZ_CHECK(
                document->lineBytesAt(at.line, static_cast<std::uint64_t>(at.column), needle.size())
                == needle);
        }
    }
    return 0;
}
