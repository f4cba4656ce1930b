#include "document/Detect.h"

#include "document/CarriageControl.h"
#include "document/LineEnds.h"
#include "document/RecordDescriptors.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace tarnelle::document {

namespace {

// The numbers the rules use. They are the first values chosen; every test report and text
// fixture is told apart with them as they are.
//  - variable records: the first 8 descriptors (all, if fewer) must hold, each 4 to 32 760
//    long with its other half zero, none running past the end of the file (or of its block);
//  - never EBCDIC when the data is valid UTF-8 holding a byte of X'80' or more, or holds more
//    than one X'0A' or X'0D' per 200 bytes (an X'0D' that starts EBCDIC's X'0D25' or X'0D15'
//    line end is not counted: those files could otherwise never be found);
//  - EBCDIC when X'40' outnumbers X'20' more than four to one and at least 60 % of the bytes
//    are EBCDIC text (X'40', X'4A'-X'7F', X'81'-X'E9', X'F0'-X'F9');
//  - an EBCDIC file has line ends when its sample holds at least one, and one at least every
//    32 760 bytes (the longest record there is): a stray byte in a record is not a line end;
//  - fixed length: 133, 132, 121 and 80 first, then 2 to 32 760, the first whose record
//    starts in the head (at least 4 of them) are all ASA codes (one at least a blank, "0", "-"
//    or "1") or all machine codes (one at least X'09', X'11', X'19' or X'8B'); a size the length
//    does not divide leaves a short last record, which the open reports. Failing that, the
//    first of the usual four that divides the size with 90 % of its records ending in a blank;
//    failing that, rows of 80. Of a length past 21 845 the head never holds four starts;
//  - ASA control, once the records are known: dates and account numbers start with digits that
//    are codes too (they still mark where fixed records start), but a report single-spaces most
//    lines and skips to channels rarely. Of the records sampled, a blank, "0" or "+" starts at
//    least half, a channel skip ("2"-"9", "A"-"C") at most one in twenty, and "1" at least one
//    and at most one in five. One in twenty cannot be judged on fewer than twenty records: those
//    are taken by their codes alone.
constexpr std::uint64_t kBytesPerTextLineEnd = 200;
constexpr std::uint64_t kEbcdicBlankRatio = 4;
constexpr std::uint64_t kEbcdicTextPercent = 60;
constexpr std::uint64_t kBytesPerEbcdicLineEnd = RecordFormat::kMaxRecordLength;
constexpr std::array<std::uint32_t, 4> kUsualLengths = { 133, 132, 121, 80 };
constexpr std::uint32_t kMinFixedLength = 2;
constexpr std::uint64_t kMinRecordStarts = 4;
constexpr std::uint64_t kBlankEndPercent = 90;
constexpr std::uint32_t kRowsWithoutLength = 80;
constexpr std::uint64_t kJudgedStarts = 20;
constexpr std::uint64_t kSingleSpacedShare = 2; // at least one in two
constexpr std::uint64_t kChannelSkipShare = 20; // at most one in twenty
constexpr std::uint64_t kNewPageShare = 5; // at most one in five

constexpr std::string_view kLengthNotFound = "Record length not found: choose it in Report Format.";

// EBCDIC's line ends as the counts below index them.
constexpr auto kCr = static_cast<unsigned char>(kEbcdicCr);
constexpr auto kLf = static_cast<unsigned char>(kEbcdicLf);
constexpr auto kNl = static_cast<unsigned char>(kEbcdicNl);

// What the code page is judged on.
class ByteCounts
{
public:
    // `cut` says the piece may begin inside a UTF-8 sequence (the tail sample).
    void add(std::string_view bytes, bool cut = false)
    {
        if (cut) {
            std::size_t skip = 0;
            while (skip < bytes.size() && skip < 3
                && (static_cast<unsigned char>(bytes[skip]) & 0xC0) == 0x80)
                ++skip;
            m_tailValidator.feed(bytes.substr(skip));
        } else {
            m_validator.feed(bytes);
        }
        unsigned char previous = m_last;
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            ++m_count[byte];
            if (previous == kCr && isEbcdicFeed(static_cast<char>(byte)))
                ++m_ebcdicCrPairs;
            previous = byte;
        }
        m_last = previous;
        m_total += bytes.size();
    }

    std::uint64_t count(unsigned char byte) const { return m_count[byte]; }
    std::uint64_t count(unsigned char first, unsigned char last) const
    {
        std::uint64_t sum = 0;
        for (unsigned byte = first; byte <= last; ++byte)
            sum += m_count[byte];
        return sum;
    }

    bool validUtf8WithHighBytes() const
    {
        return m_validator.stillValid() && m_tailValidator.stillValid() && count(0x80, 0xFF) > 0;
    }

    bool isEbcdic() const
    {
        if (m_total == 0 || validUtf8WithHighBytes())
            return false;
        if ((count(0x0A) + count(0x0D) - m_ebcdicCrPairs) * kBytesPerTextLineEnd > m_total)
            return false;
        if (count(0x40) <= kEbcdicBlankRatio * count(0x20))
            return false;
        const std::uint64_t text
            = count(0x40) + count(0x4A, 0x7F) + count(0x81, 0xE9) + count(0xF0, 0xF9);
        return text * 100 >= kEbcdicTextPercent * m_total;
    }

    // 1047's brackets sit at X'AD' and X'BD', 037's at X'BA' and X'BB'.
    Encoding whichEbcdic() const
    {
        return count(0xAD) + count(0xBD) > count(0xBA) + count(0xBB) ? Encoding::Ibm1047
                                                                     : Encoding::Ibm037;
    }

    bool hasEbcdicLineEnds() const
    {
        const std::uint64_t ends = count(kNl) + count(kLf) + count(kCr) - m_ebcdicCrPairs;
        return ends > 0 && ends * kBytesPerEbcdicLineEnd >= m_total;
    }

private:
    std::array<std::uint64_t, 256> m_count {};
    std::uint64_t m_total = 0;
    std::uint64_t m_ebcdicCrPairs = 0;
    unsigned char m_last = 0;
    Utf8Validator m_validator;
    Utf8Validator m_tailValidator;
};

ByteCounts countSamples(std::string_view head, std::string_view tail, std::uint64_t fileSize)
{
    ByteCounts counts;
    counts.add(head);
    if (fileSize > head.size()) {
        // The tail repeats the end of the head when the file is under twice the sample.
        const std::uint64_t both = std::uint64_t(head.size()) + tail.size();
        const std::uint64_t overlap = both > fileSize ? both - fileSize : 0;
        counts.add(tail.substr(std::size_t(std::min<std::uint64_t>(overlap, tail.size()))), true);
    }
    return counts;
}

// The records' data in the head; where records start in the tail is not known.
ByteCounts countRecords(std::string_view head, std::uint64_t fileSize, VariableLayout layout)
{
    ByteCounts counts;
    walkDescriptors(head, fileSize, layout, std::numeric_limits<std::size_t>::max(),
        [&](std::uint64_t at, std::uint64_t length) {
            if (at < head.size())
                counts.add(head.substr(std::size_t(at),
                    std::size_t(std::min<std::uint64_t>(length, head.size() - at))));
        });
    return counts;
}

// The carriage-control codes in the bytes of one encoding.
struct Codes
{
    std::array<bool, 256> asa {};
    // Blank, "0", "-", "1": what a real ASA file holds somewhere.
    std::array<bool, 256> asaSpacing {};
    std::array<bool, 256> singleSpacing {}; // blank, "0", "+"
    std::array<bool, 256> channelSkip {}; // "2"-"9", "A"-"C"
    std::array<bool, 256> newPage {}; // "1"
    std::array<bool, 256> machine {};
    std::array<bool, 256> machineWrite {}; // write and space 1, 2, 3; skip to channel 1
    std::array<bool, 256> sequenceDigit {}; // "0" and "1"
    unsigned char blank = ' ';
    unsigned char overprint = '+';

    explicit Codes(Encoding encoding)
    {
        for (const AsaCode &code : kAsaCodes) {
            const std::optional<unsigned char> byte
                = encodeCharacter(char32_t(code.character), encoding);
            if (!byte)
                continue;
            const CarriageMove move = code.move;
            const bool spaces = move.kind == CarriageMove::Kind::Space;
            asa[*byte] = true;
            asaSpacing[*byte] = spaces ? move.count > 0 : move.count == 1;
            singleSpacing[*byte] = spaces && move.count <= 2;
            channelSkip[*byte] = !spaces && move.count > 1;
            newPage[*byte] = move == CarriageMove::skip(1);
            if (move == CarriageMove::space(0))
                overprint = *byte;
        }
        for (char c : std::string_view("01")) {
            if (const std::optional<unsigned char> byte = encodeCharacter(char32_t(c), encoding))
                sequenceDigit[*byte] = true;
        }
        blank = encodeCharacter(U' ', encoding).value_or(' ');
        // X'5A' (page-mode data) belongs to such files too.
        for (unsigned byte = 0; byte < machine.size(); ++byte) {
            const std::optional<MachineCode> code
                = machineCommand(static_cast<unsigned char>(byte));
            if (!code)
                continue;
            machine[byte] = true;
            machineWrite[byte] = code->kind == MachineCode::Kind::Write
                ? code->move.kind == CarriageMove::Kind::Space && code->move.count > 0
                : code->move == CarriageMove::skip(1);
        }
    }
};

// The first bytes of records, taken one by one: all ASA codes, or all machine codes?
class CodeTally
{
public:
    explicit CodeTally(const Codes &codes)
        : m_codes(codes)
    { }

    void add(unsigned char byte)
    {
        ++m_starts;
        m_allAsa = m_allAsa && m_codes.asa[byte];
        m_asaSpacing = m_asaSpacing || m_codes.asaSpacing[byte];
        m_singleSpacing += m_codes.singleSpacing[byte] ? 1 : 0;
        m_channelSkips += m_codes.channelSkip[byte] ? 1 : 0;
        m_overprints += byte == m_codes.overprint ? 1 : 0;
        m_newPages += m_codes.newPage[byte] ? 1 : 0;
        m_allMachine = m_allMachine && m_codes.machine[byte];
        m_machineWrite = m_machineWrite || m_codes.machineWrite[byte];
    }
    bool stillPossible() const { return m_allAsa || m_allMachine; }
    std::uint64_t starts() const { return m_starts; }
    // Codes that could be ASA: where records start, for finding their length.
    bool asaCodes() const { return m_starts > 0 && m_allAsa && m_asaSpacing; }
    // ASA carriage control, not data that starts with digits.
    bool asa() const
    {
        if (!asaCodes())
            return false;
        if (m_starts < kJudgedStarts)
            return true;
        return m_singleSpacing * kSingleSpacedShare >= m_starts
            && m_channelSkips * kChannelSkipShare <= m_starts && m_newPages > 0
            && m_newPages * kNewPageShare <= m_starts;
    }
    // ASA codes that Basic control does not act on: "+" and the channel skips.
    bool codesBeyondBasic() const { return asa() && m_overprints + m_channelSkips > 0; }
    bool machine() const { return m_starts > 0 && m_allMachine && m_machineWrite; }

private:
    const Codes &m_codes;
    std::uint64_t m_starts = 0;
    bool m_allAsa = true;
    bool m_asaSpacing = false;
    std::uint64_t m_singleSpacing = 0;
    std::uint64_t m_channelSkips = 0;
    std::uint64_t m_overprints = 0;
    std::uint64_t m_newPages = 0;
    bool m_allMachine = true;
    bool m_machineWrite = false;
};

// The bytes of the head that lie in the file; a file size that says less is believed.
std::uint64_t visibleBytes(std::string_view head, std::uint64_t fileSize)
{
    return std::min<std::uint64_t>(head.size(), fileSize);
}

bool startsAreCodes(
    std::string_view head, std::uint64_t fileSize, std::uint32_t length, const Codes &codes)
{
    const std::uint64_t visible = visibleBytes(head, fileSize);
    CodeTally tally(codes);
    for (std::uint64_t at = 0; at < visible && tally.stillPossible(); at += length)
        tally.add(static_cast<unsigned char>(head[std::size_t(at)]));
    return tally.starts() >= kMinRecordStarts && (tally.asaCodes() || tally.machine());
}

bool mostlyEndsInBlank(
    std::string_view head, std::uint64_t fileSize, std::uint32_t length, unsigned char blank)
{
    const std::uint64_t visible = visibleBytes(head, fileSize);
    std::uint64_t records = 0;
    std::uint64_t blankEnds = 0;
    for (std::uint64_t end = length; end <= visible; end += length) {
        ++records;
        blankEnds += static_cast<unsigned char>(head[std::size_t(end - 1)]) == blank ? 1 : 0;
    }
    return records > 0 && blankEnds * 100 >= kBlankEndPercent * records;
}

// The record length of an EBCDIC file without line ends. The long search costs little: a length
// is dropped at its first record start that is no code, and even a head of nothing but codes
// reads 64 KB / n bytes for each n, about 64 KB x ln(32 760), under a million reads in all.
std::uint32_t fixedLength(
    std::string_view head, std::uint64_t fileSize, const Codes &codes, std::string &problem)
{
    for (std::uint32_t length : kUsualLengths) {
        if (startsAreCodes(head, fileSize, length, codes))
            return length;
    }
    const std::uint64_t visible = visibleBytes(head, fileSize);
    for (std::uint32_t length = kMinFixedLength;
         length <= RecordFormat::kMaxRecordLength && (kMinRecordStarts - 1) * length < visible;
         ++length) {
        const bool usual
            = std::find(kUsualLengths.begin(), kUsualLengths.end(), length) != kUsualLengths.end();
        if (!usual && startsAreCodes(head, fileSize, length, codes))
            return length;
    }
    for (std::uint32_t length : kUsualLengths) {
        if (fileSize % length == 0 && mostlyEndsInBlank(head, fileSize, length, codes.blank))
            return length;
    }
    problem = kLengthNotFound;
    return kRowsWithoutLength;
}

// Where records with data start in the head, first to last; empty records have no code.
template <typename Visit>
void recordStarts(
    std::string_view head, std::uint64_t fileSize, const DocumentFormat &format, Visit &&visit)
{
    const std::uint64_t visible = visibleBytes(head, fileSize);
    switch (format.records.kind) {
    case RecordFormat::Kind::Fixed:
        for (std::uint64_t at = 0; format.records.length > 0 && at < visible;
             at += format.records.length)
            visit(at, std::min<std::uint64_t>(format.records.length, visible - at));
        break;
    case RecordFormat::Kind::Variable:
        walkDescriptors(head, fileSize, format.variable, std::numeric_limits<std::size_t>::max(),
            [&](std::uint64_t at, std::uint64_t length) {
                if (length > 0 && at < visible)
                    visit(at, std::min<std::uint64_t>(length, visible - at));
            });
        break;
    case RecordFormat::Kind::Lines: {
        // X'15', X'25', X'0D', X'0D25' and X'0D15' end EBCDIC lines; LF, CR and CR LF text lines
        // (the empty line between CR and LF has no start).
        const bool ebcdic = isEbcdic(format.encoding);
        const auto isEnd
            = [ebcdic](char c) { return ebcdic ? isEbcdicLineEnd(c) : c == '\n' || c == '\r'; };
        std::uint64_t start = 0;
        for (std::uint64_t at = 0; at <= visible; ++at) {
            if (at < visible && !isEnd(head[std::size_t(at)]))
                continue;
            if (at > start)
                visit(start, at - start);
            if (ebcdic && at + 1 < visible && head[std::size_t(at)] == kEbcdicCr
                && isEbcdicFeed(head[std::size_t(at + 1)]))
                ++at;
            start = at + 1;
        }
        break;
    }
    }
}

// What column 1 of the records holds: a kind of carriage control, and whether its ASA codes
// include those that only ASA control acts on.
struct ColumnOne
{
    CarriageControl control = CarriageControl::None;
    bool codesBeyondBasic = false;
};

ColumnOne readColumnOne(std::string_view head, std::uint64_t fileSize, const DocumentFormat &format)
{
    const Codes codes(format.encoding);
    CodeTally tally(codes);
    // A program listing numbers its lines in the first columns: "00010000" is no ASA code.
    bool first = true;
    bool sequenceNumbers = false;
    recordStarts(head, fileSize, format, [&](std::uint64_t at, std::uint64_t length) {
        if (std::exchange(first, false) && length >= 4) {
            sequenceNumbers = true;
            for (std::uint64_t i = 0; i < 4; ++i)
                sequenceNumbers = sequenceNumbers
                    && codes.sequenceDigit[static_cast<unsigned char>(head[std::size_t(at + i)])];
        }
        if (tally.stillPossible())
            tally.add(static_cast<unsigned char>(head[std::size_t(at)]));
    });
    if (tally.asa() && !sequenceNumbers)
        return { CarriageControl::Asa, tally.codesBeyondBasic() };
    if (tally.machine())
        return { CarriageControl::Machine, false };
    return {};
}

} // namespace

std::string_view compressionOf(std::string_view head)
{
    using namespace std::string_view_literals;
    struct Signature
    {
        std::string_view kind;
        std::string_view magic;
    };
    static constexpr std::array kSignatures = {
        Signature { "gzip", "\x1F\x8B\x08"sv },
        Signature { "zstd", "\x28\xB5\x2F\xFD"sv },
        Signature { "xz", "\xFD\x37\x7A\x58\x5A\x00"sv },
    };
    for (const Signature &signature : kSignatures) {
        if (head.starts_with(signature.magic))
            return signature.kind;
    }
    // "BZh", the block size "1"-"9", then a compressed block's or the empty stream's end's mark.
    if (head.size() >= 10 && head.starts_with("BZh") && head[3] >= '1' && head[3] <= '9') {
        const std::string_view mark = head.substr(4, 6);
        if (mark == "\x31\x41\x59\x26\x53\x59"sv || mark == "\x17\x72\x45\x38\x50\x90"sv)
            return "bzip2";
    }
    return {};
}

Detection detectFormat(std::string_view head, std::string_view tail, std::uint64_t fileSize,
    const FormatChoice &choice)
{
    head = head.substr(0, kDetectSampleBytes);
    if (tail.size() > kDetectSampleBytes)
        tail = tail.substr(tail.size() - kDetectSampleBytes);

    Detection found;
    DocumentFormat &format = found.format;

    std::optional<VariableLayout> variable;
    if (!choice.records)
        variable = findVariableLayout(head, fileSize);
    else if (choice.records->kind == RecordFormat::Kind::Variable)
        variable = closestVariableLayout(head, fileSize);
    if (variable) {
        format.records.kind = RecordFormat::Kind::Variable;
        format.variable = *variable;
    }

    const ByteCounts counts
        = variable ? countRecords(head, fileSize, *variable) : countSamples(head, tail, fileSize);
    if (choice.encoding)
        format.encoding = *choice.encoding;
    else if (counts.isEbcdic())
        format.encoding = counts.whichEbcdic();
    else
        format.encoding = Encoding::Utf8; // a text file: the whole file decides, as it is read

    if (choice.records) {
        format.records = *choice.records;
    } else if (!variable && isEbcdic(format.encoding) && !counts.hasEbcdicLineEnds()) {
        format.records.kind = RecordFormat::Kind::Fixed;
        format.records.length = fixedLength(head, fileSize, Codes(format.encoding), found.problem);
    }

    if (format.fromHost()) {
        format.control = readColumnOne(head, fileSize, format).control;
    } else if (format.records.kind == RecordFormat::Kind::Lines) {
        // A text file's carriage control is the user's option; only a hint is found here.
        found.asaCodesAsText = readColumnOne(head, fileSize, format).codesBeyondBasic;
    }
    return found;
}

} // namespace tarnelle::document
