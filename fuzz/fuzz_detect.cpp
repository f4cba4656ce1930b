// detectFormat over any bytes, any size it is told and any choice. The samples are copied into
// buffers of their exact size, so a read past either one is a sanitizer report.
//
// Checked, for every input:
//  - what the choice fixes comes back as it was, and what was found is one of the answers
//    detection gives: UTF-8 (text) or EBCDIC 037 or 1047; lines, variable, or fixed from 2 to
//    32 760, fixed only in EBCDIC, and rows of 80 exactly when the problem says so;
//  - the carriage control is None unless the file is from a host;
//  - a file whose whole content is seen gets the code page a plain count over all of it gives;
//  - variable records found start with a descriptor that holds;
//  - the same input gives the same answer twice.
//
// Input: byte 0 picks the encoding choice (0: auto), byte 1 the records choice (auto, lines,
// fixed with the length in bytes 2-3, variable), byte 4 the shape: the whole file, a large file
// whose middle is not seen (its size grows by bytes 5-7 times 4 096), or a size that disagrees
// with the samples; a high bit of byte 4 repeats the content past the sample size. The rest is
// the content.

#include "FuzzSupport.h"

#include "document/Detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace tarnelle::document;

constexpr std::string_view kLengthNotFound = "Record length not found: choose it in Report Format.";

// A sample in a buffer of its own exact size.
class Sample
{
public:
    explicit Sample(std::string_view bytes)
        : m_bytes(std::make_unique<char[]>(std::max<std::size_t>(bytes.size(), 1)))
        , m_size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), m_bytes.get());
    }
    std::string_view view() const { return { m_bytes.get(), m_size }; }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size;
};

// The code-page rule counted the plain way, over every byte of a file seen whole.
bool modelEbcdic(std::string_view bytes)
{
    std::array<std::uint64_t, 256> count {};
    std::uint64_t crBeforeEbcdicEnd = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ++count[static_cast<unsigned char>(bytes[i])];
        if (bytes[i] == '\x0D' && i + 1 < bytes.size()
            && (bytes[i + 1] == '\x15' || bytes[i + 1] == '\x25'))
            ++crBeforeEbcdicEnd;
    }
    Utf8Validator utf8;
    utf8.feed(bytes);
    std::uint64_t high = 0;
    std::uint64_t text = count[0x40];
    for (unsigned byte = 0; byte < 256; ++byte) {
        high += byte >= 0x80 ? count[byte] : 0;
        const bool inText = (byte >= 0x4A && byte <= 0x7F) || (byte >= 0x81 && byte <= 0xE9)
            || (byte >= 0xF0 && byte <= 0xF9);
        text += inText ? count[byte] : 0;
    }
    const std::uint64_t total = bytes.size();
    if (total == 0 || (utf8.stillValid() && high > 0))
        return false;
    if ((count[0x0A] + count[0x0D] - crBeforeEbcdicEnd) * 200 > total)
        return false;
    return count[0x40] > 4 * count[0x20] && text * 100 >= 60 * total;
}

bool holdsDescriptor(std::string_view head, std::uint64_t fileSize, bool swapped)
{
    if (head.size() < 4)
        return false;
    const auto byte
        = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(head[i])); };
    const std::uint32_t length = swapped ? byte(2) << 8 | byte(3) : byte(0) << 8 | byte(1);
    const std::uint32_t zero = swapped ? byte(0) | byte(1) : byte(2) | byte(3);
    return zero == 0 && length >= 4 && length <= RecordFormat::kMaxRecordLength
        && length <= fileSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    FormatChoice choice;
    if (data[0] != 0)
        choice.encoding = kEncodings[(data[0] - 1) % kEncodings.size()];
    switch (data[1] % 4) {
    case 1:
        choice.records = RecordFormat {};
        break;
    case 2:
        choice.records = RecordFormat { RecordFormat::Kind::Fixed,
            1 + (std::uint32_t(data[2]) << 8 | data[3]) % RecordFormat::kMaxRecordLength };
        break;
    case 3:
        choice.records = RecordFormat { RecordFormat::Kind::Variable, 0 };
        break;
    default:
        break;
    }
    std::string content(reinterpret_cast<const char *>(data) + 8, size - 8);
    if ((data[4] & 0x80) != 0 && !content.empty()) {
        const std::string once = content;
        while (content.size() <= kDetectSampleBytes + 4096)
            content += once;
    }

    const std::size_t sample = std::min(content.size(), kDetectSampleBytes);
    std::string_view head(content.data(), sample);
    std::string_view tail(content.data() + content.size() - sample, sample);
    std::uint64_t fileSize = content.size();
    const int shape = data[4] % 3;
    const std::uint64_t extra
        = (std::uint64_t(data[5]) << 16 | std::uint64_t(data[6]) << 8 | data[7]) * 4096;
    if (shape == 1) {
        // Head and tail are different parts of a file too large to be seen whole.
        head
            = std::string_view(content).substr(0, std::min(content.size() / 2, kDetectSampleBytes));
        tail = std::string_view(content).substr(head.size());
        tail = tail.substr(tail.size() - std::min(tail.size(), kDetectSampleBytes));
        fileSize = head.size() + tail.size() + extra;
    } else if (shape == 2) {
        fileSize = extra / 4096 % (content.size() + 1) + (extra % 2 == 0 ? 0 : extra);
    }

    const Sample headCopy(head);
    const Sample tailCopy(tail);
    const Detection found = detectFormat(headCopy.view(), tailCopy.view(), fileSize, choice);
    const DocumentFormat &format = found.format;

    FUZZ_CHECK(detectFormat(headCopy.view(), tailCopy.view(), fileSize, choice).format == format);
    if (choice.encoding)
        FUZZ_CHECK(format.encoding == *choice.encoding);
    else
        FUZZ_CHECK(format.encoding == Encoding::Utf8 || format.encoding == Encoding::Ibm037
            || format.encoding == Encoding::Ibm1047);
    if (choice.records)
        FUZZ_CHECK(format.records == *choice.records);
    if (!format.fromHost())
        FUZZ_CHECK(format.control == CarriageControl::None);

    FUZZ_CHECK(found.problem.empty() || found.problem == kLengthNotFound);
    if (!found.problem.empty()) {
        FUZZ_CHECK(!choice.records);
        FUZZ_CHECK(format.records == (RecordFormat { RecordFormat::Kind::Fixed, 80 }));
    }
    if (!choice.records && format.records.kind == RecordFormat::Kind::Fixed) {
        FUZZ_CHECK(isEbcdic(format.encoding));
        FUZZ_CHECK(
            format.records.length >= 2 && format.records.length <= RecordFormat::kMaxRecordLength);
    }
    if (!choice.records && format.records.kind == RecordFormat::Kind::Variable) {
        const bool swapped = format.variable == VariableLayout::Swapped;
        FUZZ_CHECK(holdsDescriptor(head, fileSize, swapped));
        if (format.variable == VariableLayout::Blocked)
            FUZZ_CHECK(holdsDescriptor(head.substr(4), fileSize, false));
    }
    if (!choice.encoding && shape == 0 && content.size() <= kDetectSampleBytes
        && format.records.kind != RecordFormat::Kind::Variable)
        FUZZ_CHECK(isEbcdic(format.encoding) == modelEbcdic(content));
    return 0;
}
