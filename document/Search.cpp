#include "document/Search.h"

#include "document/Document.h"
#include "document/Encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnelle::document {

namespace {

constexpr std::size_t kCountChunk = std::size_t(64) * 1024;

// Lower case for the letters whose two cases take the same number of UTF-8 bytes: Latin,
// Greek and Cyrillic. Folding in place then keeps every match where it was in the file.
char32_t foldCodePoint(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c; // no same-length partner
        if (c == 0x178)
            return 0xFF;
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return c % 2 == 1 ? c + 1 : c;
        return c % 2 == 0 ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    switch (c) {
    case 0x386:
        return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
        return c + 37;
    case 0x38C:
        return 0x3CC;
    case 0x38E:
    case 0x38F:
        return c + 63;
    case 0x3C2:
        return 0x3C3; // final sigma
    default:
        break;
    }
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

using FoldTable = std::array<unsigned char, 256>;

// For each single-byte encoding, the byte of each byte's lower case: derived from the characters
// the bytes decode to, so every code page folds the same letters (Latin-1's among them) as UTF-8
// does, wherever it keeps them.
const std::array<FoldTable, kEncodings.size()> &foldTables()
{
    static const auto tables = [] {
        std::array<FoldTable, kEncodings.size()> all {};
        for (const Encoding encoding : kEncodings) {
            FoldTable &fold = all[static_cast<std::size_t>(encoding)];
            for (std::size_t b = 0; b < fold.size(); ++b)
                fold[b] = static_cast<unsigned char>(b);
            if (!isSingleByte(encoding))
                continue;
            const std::array<char32_t, 256> &decoded = byteTable(encoding);
            for (std::size_t b = 0; b < fold.size(); ++b) {
                const char32_t lower = foldCodePoint(decoded[b]);
                if (lower == decoded[b])
                    continue;
                const auto found = std::find(decoded.begin(), decoded.end(), lower);
                if (found != decoded.end())
                    fold[b] = static_cast<unsigned char>(found - decoded.begin());
            }
        }
        return all;
    }();
    return tables;
}

// Lowers the ASCII capitals of eight bytes at once; true when none of them is above 0x7F.
inline bool foldAsciiWord(char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    constexpr std::uint64_t high = 0x8080808080808080u;
    if (word & high)
        return false;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // Per byte: 0x80 set where the byte is >= 'A', and where it is > 'Z'.
    const std::uint64_t atLeastA = (word + ones * (0x80 - 'A')) & high;
    const std::uint64_t aboveZ = (word + ones * (0x7F - 'Z')) & high;
    const std::uint64_t capitals = atLeastA & ~aboveZ;
    word |= capitals >> 2; // 0x80 >> 2 is 0x20, the case bit
    std::memcpy(at, &word, 8);
    return true;
}

int utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Folds the UTF-8 character at `p` (of `n` bytes, n >= 2) in place when it has a partner.
void foldUtf8Char(unsigned char *p, int n)
{
    if (n != 2)
        return; // every letter folded here is two bytes long in both cases
    const char32_t c = (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    const char32_t folded = foldCodePoint(c);
    if (folded == c)
        return;
    p[0] = static_cast<unsigned char>(0xC0 | (folded >> 6));
    p[1] = static_cast<unsigned char>(0x80 | (folded & 0x3F));
}

void foldUtf8(char *bytes, std::size_t size)
{
    auto *p = reinterpret_cast<unsigned char *>(bytes);
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size && foldAsciiWord(bytes + i)) {
            i += 8;
            continue;
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b >= 'A' && b <= 'Z')
                p[i] = static_cast<unsigned char>(b + 32);
            ++i;
            continue;
        }
        const int n = utf8Length(b);
        if (n == 0 || i + static_cast<std::size_t>(n) > size) {
            ++i; // a continuation byte of a character cut at the start, or one cut at the end
            continue;
        }
        foldUtf8Char(p + i, n);
        i += static_cast<std::size_t>(n);
    }
}

void foldWindows1252(char *bytes, std::size_t size)
{
    const FoldTable &fold = foldTables()[static_cast<std::size_t>(Encoding::Windows1252)];
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size && foldAsciiWord(bytes + i)) {
            i += 8;
            continue;
        }
        auto &b = reinterpret_cast<unsigned char &>(bytes[i]);
        b = fold[b];
        ++i;
    }
}

// A code page whose letters are not ASCII's: one load a byte.
void foldThroughTable(char *bytes, std::size_t size, const FoldTable &fold)
{
    auto *p = reinterpret_cast<unsigned char *>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = fold[p[i]];
}

// The first place of the folded `needle` in `haystack` as its bytes fold, without folding it:
// an EBCDIC text has its letters above 0x80, where the folding of ASCII eight bytes at a time
// cannot help, and folding every byte through a table costs more than the search. Sixteen
// starts at a time are tested for a byte that folds to the needle's first byte with one that
// folds to its last byte where the needle would end; only those starts are compared whole.
std::size_t findBlind(std::string_view haystack, std::string_view needle,
    const std::array<unsigned char, 2> &first, const std::array<unsigned char, 2> &last,
    const FoldTable &fold)
{
    const std::size_t n = needle.size();
    if (n == 0 || haystack.size() < n)
        return std::string_view::npos;
    const auto *text = reinterpret_cast<const unsigned char *>(haystack.data());
    const auto *want = reinterpret_cast<const unsigned char *>(needle.data());
    const auto matchesAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < n; ++k) {
            if (fold[text[at + k]] != want[k])
                return false;
        }
        return true;
    };
    const std::size_t lastStart = haystack.size() - n;
    std::size_t at = 0;
#if defined(__SSE2__)
    const auto splat = [](unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); };
    const __m128i first0 = splat(first[0]);
    const __m128i first1 = splat(first[1]);
    const __m128i last0 = splat(last[0]);
    const __m128i last1 = splat(last[1]);
    // Sixteen starts from `at` on read up to at + 15 + n - 1, which lies in the haystack.
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + n - 1));
        const __m128i both = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(heads, first0), _mm_cmpeq_epi8(heads, first1)),
            _mm_or_si128(_mm_cmpeq_epi8(tails, last0), _mm_cmpeq_epi8(tails, last1)));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0;
             mask &= mask - 1) {
            const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (matchesAt(start))
                return start;
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (fold[text[at]] == want[0] && matchesAt(at))
            return at;
    }
    return std::string_view::npos;
}

// The code points of a UTF-8 text; nothing when it is not valid UTF-8.
std::optional<std::u32string> codePoints(std::string_view utf8)
{
    Utf8Validator check;
    check.feed(utf8);
    if (!check.finish())
        return std::nullopt;
    return decode(utf8, Encoding::Utf8);
}

// The first place of `needle` in `haystack`, or npos.
std::size_t findBytes(std::string_view haystack, std::string_view needle)
{
#if defined(__GLIBC__)
    const void *hit = memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - haystack.data())
               : std::string_view::npos;
#else
    const auto it = std::search(haystack.begin(), haystack.end(),
        std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return it == haystack.end() ? std::string_view::npos
                                : static_cast<std::size_t>(it - haystack.begin());
#endif
}

// Columns (UTF-16 code units) the bytes of a line's stretch take.
std::int64_t unitsOf(std::string_view bytes, Encoding encoding)
{
    if (isSingleByte(encoding))
        return static_cast<std::int64_t>(bytes.size());
    std::int64_t units = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Where a search may go on after a match found at `offset` in a file of records: `offset`
// itself when the match lies inside one record's text, else past what it wrongly covers (a
// record descriptor, the blanks that pad a fixed record, the end of a record).
std::uint64_t nextInRecords(const Document &document, std::uint64_t offset, std::uint64_t length)
{
    const std::size_t record = document.lineAtOffset(offset);
    const std::uint64_t data = document.lineDataOffset(record);
    if (offset < data)
        return data;
    if (offset + length <= data + document.lineBytes(record))
        return offset;
    return document.lineOffset(record + 1);
}

class Searcher
{
public:
    Searcher(const Document &document, const SearchPattern &pattern, const SearchProgress &progress,
        std::size_t blockSize)
        : m_document(document)
        , m_pattern(pattern)
        , m_progress(progress)
        , m_blockSize(std::max<std::size_t>(blockSize, 1))
        , m_buffer(new char[m_blockSize + pattern.bytes().size()])
        , m_records(document.format().fromHost())
    { }

    bool cancelled() const { return m_cancelled; }

    // The first match starting in [from, to), or nothing.
    std::optional<std::uint64_t> forward(std::uint64_t from, std::uint64_t to)
    {
        for (std::uint64_t pos = from; pos < to;) {
            const std::uint64_t chunkEnd = std::min<std::uint64_t>(to, pos + m_blockSize);
            const std::string_view block = load(pos, chunkEnd);
            std::uint64_t next = chunkEnd;
            for (std::size_t at = 0; at < block.size();) {
                const std::size_t hit = m_pattern.find(block.substr(at));
                if (hit == std::string_view::npos || pos + at + hit >= chunkEnd)
                    break;
                const std::uint64_t found = pos + at + hit;
                const std::uint64_t goOn = goOnFrom(found);
                if (goOn == found)
                    return found;
                if (goOn >= chunkEnd) {
                    next = std::min(goOn, to);
                    break;
                }
                at = static_cast<std::size_t>(goOn - pos);
            }
            if (!advance(next - pos))
                return std::nullopt;
            pos = next;
        }
        return std::nullopt;
    }

    // The last match starting in [from, to), or nothing.
    std::optional<std::uint64_t> backward(std::uint64_t from, std::uint64_t to)
    {
        for (std::uint64_t end = to; end > from;) {
            const std::uint64_t chunkStart = end - from > m_blockSize ? end - m_blockSize : from;
            const std::string_view block = load(chunkStart, end);
            std::optional<std::uint64_t> last;
            for (std::size_t at = 0; at < block.size();) {
                const std::size_t hit = m_pattern.find(block.substr(at));
                if (hit == std::string_view::npos || chunkStart + at + hit >= end)
                    break;
                const std::uint64_t found = chunkStart + at + hit;
                const std::uint64_t goOn = goOnFrom(found);
                if (goOn == found) {
                    last = found;
                    ++at;
                }
                at += hit;
                if (goOn != found)
                    at = static_cast<std::size_t>(
                        std::min<std::uint64_t>(goOn - chunkStart, block.size()));
            }
            if (last)
                return last;
            if (!advance(end - chunkStart))
                return std::nullopt;
            end = chunkStart;
        }
        return std::nullopt;
    }

private:
    // Where to look on from a match at `offset`: `offset` itself when it stands.
    std::uint64_t goOnFrom(std::uint64_t offset) const
    {
        return m_records ? nextInRecords(m_document, offset, m_pattern.bytes().size()) : offset;
    }

    // Reads the starts [from, to) and the bytes a match starting there can reach, folded.
    std::string_view load(std::uint64_t from, std::uint64_t to)
    {
        const std::size_t want = static_cast<std::size_t>(to - from) + m_pattern.bytes().size() - 1;
        const std::size_t got = m_document.readBytes(from, m_buffer.get(), want);
        if (m_pattern.wantsFoldedText())
            m_pattern.fold(m_buffer.get(), got);
        return { m_buffer.get(), got };
    }

    bool advance(std::uint64_t bytes)
    {
        m_done += bytes;
        if (m_progress && !m_progress(m_done, m_document.fileSize())) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    const Document &m_document;
    const SearchPattern &m_pattern;
    const SearchProgress &m_progress;
    std::size_t m_blockSize;
    std::unique_ptr<char[]> m_buffer;
    std::uint64_t m_done = 0;
    bool m_cancelled = false;
    // Matches must be checked against the records: a file from a host, whose records are not
    // separated by line ends a pattern cannot hold.
    bool m_records = false;
};

// The byte offset of a position; a column past the line's end gives the line's end.
std::uint64_t offsetOf(const Document &document, TextPosition position)
{
    if (position.line >= document.lineCount())
        return document.fileSize();
    const std::uint64_t start = document.lineDataOffset(position.line);
    const std::uint64_t end = document.format().fromHost()
        ? start + document.lineBytes(position.line)
        : document.lineOffset(position.line + 1);
    if (isSingleByte(document.encoding()))
        return std::min(
            end, start + static_cast<std::uint64_t>(std::max<std::int64_t>(0, position.column)));
    std::unique_ptr<char[]> chunk(new char[kCountChunk]);
    std::int64_t units = 0;
    std::uint64_t at = start;
    while (at < end && units < position.column) {
        const std::size_t got = document.readBytes(at, chunk.get(),
            static_cast<std::size_t>(std::min<std::uint64_t>(kCountChunk, end - at)));
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            const auto b = static_cast<unsigned char>(chunk[i]);
            if ((b & 0xC0) == 0x80)
                continue;
            if (units >= position.column || b == '\r' || b == '\n')
                return at + i;
            units += b >= 0xF0 ? 2 : 1;
        }
        at += got;
    }
    // Past the last counted character: skip the continuation bytes that complete it.
    while (at < end) {
        char b = 0;
        if (document.readBytes(at, &b, 1) == 0 || (static_cast<unsigned char>(b) & 0xC0) != 0x80)
            break;
        ++at;
    }
    return at;
}

TextPosition positionOf(const Document &document, std::uint64_t offset)
{
    const std::size_t line = document.lineAtOffset(offset);
    std::uint64_t at = document.lineDataOffset(line);
    if (isSingleByte(document.encoding()))
        return { line, static_cast<std::int64_t>(offset - at) };
    std::unique_ptr<char[]> chunk(new char[kCountChunk]);
    std::int64_t units = 0;
    while (at < offset) {
        const std::size_t got = document.readBytes(at, chunk.get(),
            static_cast<std::size_t>(std::min<std::uint64_t>(kCountChunk, offset - at)));
        if (got == 0)
            break;
        units += unitsOf({ chunk.get(), got }, Encoding::Utf8);
        at += got;
    }
    return { line, units };
}

} // namespace

SearchPattern::SearchPattern(std::string_view utf8Text, Encoding encoding, bool matchCase)
    : m_encoding(encoding)
    , m_matchCase(matchCase)
{
    const std::optional<std::u32string> text = codePoints(utf8Text);
    if (!text)
        return;
    std::string bytes;
    for (char32_t c : *text) {
        if (c == U'\r' || c == U'\n')
            return; // a match never spans lines
        m_columns += c > 0xFFFF ? 2 : 1;
        if (encoding == Encoding::Utf8)
            continue;
        const std::optional<unsigned char> b = encodeCharacter(c, encoding);
        if (!b)
            return;
        bytes.push_back(static_cast<char>(*b));
    }
    if (encoding == Encoding::Utf8)
        bytes.assign(utf8Text);
    if (!matchCase)
        fold(bytes.data(), bytes.size());
    m_bytes = std::move(bytes);
    if (isEbcdic(encoding) && !m_bytes.empty()) {
        // Blind when at most two bytes fold to each end of the pattern, as in every code page
        // with cases; else the text is folded as for the others. Where case matters, nothing
        // folds: the same scan then looks for the bytes themselves, faster than memmem on
        // text whose every letter lies above 0x80.
        static const FoldTable kSame = [] {
            FoldTable same {};
            for (std::size_t b = 0; b < same.size(); ++b)
                same[b] = static_cast<unsigned char>(b);
            return same;
        }();
        const FoldTable &fold
            = matchCase ? kSame : foldTables()[static_cast<std::size_t>(encoding)];
        const auto sources = [&fold](unsigned char folded, std::array<unsigned char, 2> &out) {
            int count = 0;
            for (std::size_t b = 0; b < fold.size(); ++b) {
                if (fold[b] != folded)
                    continue;
                if (count == 2)
                    return false;
                out[static_cast<std::size_t>(count++)] = static_cast<unsigned char>(b);
            }
            if (count == 1)
                out[1] = out[0];
            return count > 0;
        };
        m_blindBytes.fold = &fold;
        m_blind = sources(static_cast<unsigned char>(m_bytes.front()), m_blindBytes.first)
            && sources(static_cast<unsigned char>(m_bytes.back()), m_blindBytes.last);
    }
}

std::size_t SearchPattern::find(std::string_view text) const
{
    if (m_blind)
        return findBlind(text, m_bytes, m_blindBytes.first, m_blindBytes.last, *m_blindBytes.fold);
    return findBytes(text, m_bytes);
}

void SearchPattern::fold(char *bytes, std::size_t size) const
{
    if (m_encoding == Encoding::Utf8)
        foldUtf8(bytes, size);
    else if (m_encoding == Encoding::Windows1252)
        foldWindows1252(bytes, size);
    else
        foldThroughTable(bytes, size, foldTables()[static_cast<std::size_t>(m_encoding)]);
}

SearchResult findText(const Document &document, std::string_view text, bool matchCase,
    TextPosition start, SearchDirection direction, const SearchProgress &progress,
    std::size_t blockSize)
{
    const SearchPattern pattern(text, document.encoding(), matchCase);
    SearchResult result;
    if (!pattern.canMatch() || document.fileSize() < pattern.bytes().size())
        return result;
    const std::uint64_t size = document.fileSize();
    const std::uint64_t origin = offsetOf(document, start);
    Searcher searcher(document, pattern, progress, blockSize);

    std::optional<std::uint64_t> hit;
    bool wrapped = false;
    if (direction == SearchDirection::Forward) {
        hit = searcher.forward(origin, size);
        if (!hit && !searcher.cancelled()) {
            wrapped = true;
            hit = searcher.forward(0, origin);
        }
    } else {
        hit = searcher.backward(0, origin);
        if (!hit && !searcher.cancelled()) {
            wrapped = true;
            hit = searcher.backward(origin, size);
        }
    }
    if (searcher.cancelled()) {
        result.status = SearchResult::Status::Cancelled;
        return result;
    }
    if (!hit)
        return result;
    result.status = SearchResult::Status::Found;
    result.match.from = positionOf(document, *hit);
    result.match.to = { result.match.from.line, result.match.from.column + pattern.columns() };
    result.match.wrapped = wrapped;
    return result;
}

} // namespace tarnelle::document
