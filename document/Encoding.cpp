/*
 * Turns 8-bit text into code points, and code points back into bytes, by two routes. Single-byte
 * encodings go through 256-entry tables, built once on first use and shared by decoding and the
 * reverse lookup. UTF-8 goes through one set of lead-byte rules, used by both the one-shot decoder
 * and the block-wise validator, so the two agree on what is malformed. Names and tables rely on
 * one order: an encoding's numeric value is its index in both.
 */
#include "document/Encoding.h"

#include "document/CodePageTables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace tarnelle::document {

namespace {

// Indexed by the byte less 0x80: byte 0x85 takes entry 5, U+2026.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Length of a UTF-8 sequence from its lead byte, and the allowed range of the second byte.
struct LeadInfo
{
    int length = 0; // 0: not a valid lead byte
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
};

// The narrowed second-byte ranges make the check strict. After E0 or F0 a lower byte would be an
// overlong form, after ED a higher one a surrogate, and after F4 a higher one would pass U+10FFFF.
// C0 and C1 could start only overlong forms, so they end up at length 0, with stray continuation
// bytes and F5 upwards.
LeadInfo leadInfo(unsigned char b)
{
    if (b < 0x80)
        return { 1, 0x80, 0xBF };
    if (b >= 0xC2 && b <= 0xDF)
        return { 2, 0x80, 0xBF };
    if (b == 0xE0)
        return { 3, 0xA0, 0xBF };
    if (b == 0xED)
        return { 3, 0x80, 0x9F };
    if (b >= 0xE1 && b <= 0xEF)
        return { 3, 0x80, 0xBF };
    if (b == 0xF0)
        return { 4, 0x90, 0xBF };
    if (b >= 0xF1 && b <= 0xF3)
        return { 4, 0x80, 0xBF };
    if (b == 0xF4)
        return { 4, 0x80, 0x8F };
    return {};
}

// Decodes one UTF-8 character at `pos`; returns its length, or 0 when malformed.
int decodeUtf8At(std::string_view s, std::size_t pos, char32_t &out)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    const LeadInfo info = leadInfo(lead);
    // A sequence cut off by the end of the text counts as malformed; the test also keeps the loop
    // below from reading past the end.
    if (info.length == 0 || pos + info.length > s.size())
        return 0;
    if (info.length == 1) {
        out = lead;
        return 1;
    }
    // The mask keeps the lead byte's payload bits, and each further byte adds six. For E2 82 AC
    // the mask is 0x0F: 0x2, then 0x82, then 0x20AC.
    char32_t cp = lead & (0xFF >> (info.length + 1));
    for (int k = 1; k < info.length; ++k) {
        const auto c = static_cast<unsigned char>(s[pos + k]);
        // Only the second byte has a range that depends on the lead byte.
        const unsigned char lo = k == 1 ? info.lower : 0x80;
        const unsigned char hi = k == 1 ? info.upper : 0xBF;
        if (c < lo || c > hi)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    out = cp;
    return info.length;
}

// Picks the shortest form by the size of `cp`. Surrogates and values above U+10FFFF are not
// checked for, so it relies on getting what decode() yields.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

struct EncodingNames
{
    Encoding encoding;
    std::string_view name;
    std::string_view key;
    // Where the code page is used; for a page that is another with the euro, that other page,
    // whose words it takes.
    std::string_view users;
    std::optional<Encoding> euroOf = std::nullopt;
};

// The entries must stay in the order of the enum, as namesOf() indexes by its value. Keys must be
// lower case, because encodingFromKey() lowers only the text it is given.
constexpr std::array<EncodingNames, kEncodings.size()> kNames = { {
    { Encoding::Utf8, "UTF-8", "utf-8", "Unicode" },
    { Encoding::Windows1252, "Windows-1252", "windows-1252", "Western European, PC" },
    { Encoding::Ibm037, "EBCDIC 037", "ibm037", "US, Canada" },
    { Encoding::Ibm1047, "EBCDIC 1047", "ibm1047", "z/OS UNIX, Latin-1" },
    { Encoding::Ibm273, "EBCDIC 273", "ibm273", "German, Austrian" },
    { Encoding::Ibm277, "EBCDIC 277", "ibm277", "Danish, Norwegian" },
    { Encoding::Ibm278, "EBCDIC 278", "ibm278", "Swedish, Finnish" },
    { Encoding::Ibm280, "EBCDIC 280", "ibm280", "Italian" },
    { Encoding::Ibm284, "EBCDIC 284", "ibm284", "Spanish" },
    { Encoding::Ibm285, "EBCDIC 285", "ibm285", "UK" },
    { Encoding::Ibm297, "EBCDIC 297", "ibm297", "French" },
    { Encoding::Ibm500, "EBCDIC 500", "ibm500", "International" },
    { Encoding::Ibm1140, "EBCDIC 1140", "ibm1140", {}, Encoding::Ibm037 },
    { Encoding::Ibm1141, "EBCDIC 1141", "ibm1141", {}, Encoding::Ibm273 },
    { Encoding::Ibm1142, "EBCDIC 1142", "ibm1142", {}, Encoding::Ibm277 },
    { Encoding::Ibm1143, "EBCDIC 1143", "ibm1143", {}, Encoding::Ibm278 },
    { Encoding::Ibm1144, "EBCDIC 1144", "ibm1144", {}, Encoding::Ibm280 },
    { Encoding::Ibm1145, "EBCDIC 1145", "ibm1145", {}, Encoding::Ibm284 },
    { Encoding::Ibm1146, "EBCDIC 1146", "ibm1146", {}, Encoding::Ibm285 },
    { Encoding::Ibm1147, "EBCDIC 1147", "ibm1147", {}, Encoding::Ibm297 },
    { Encoding::Ibm1148, "EBCDIC 1148", "ibm1148", {}, Encoding::Ibm500 },
} };

const EncodingNames &namesOf(Encoding encoding)
{
    return kNames[static_cast<std::size_t>(encoding)];
}

using ByteTable = std::array<char32_t, 256>;

// Every single-byte table, widened once: decoding is then one load a byte.
const std::array<ByteTable, kEncodings.size()> &byteTables()
{
    // A function-local static: built by the first call, and only once even when several threads
    // make it.
    static const auto tables = [] {
        std::array<ByteTable, kEncodings.size()> all {};
        for (std::size_t b = 0; b < 256; ++b) {
            // UTF-8 has no byte table; its ASCII half is what a byte alone can say.
            all[0][b] = b < 0x80 ? char32_t(b) : char32_t { 0xFFFD };
            // Slots 0, 1 and 2 + page follow the enum, so the pages of kEbcdicTables must come in
            // the enum's order from Ibm037 on.
            all[1][b] = windows1252ToUnicode(static_cast<unsigned char>(b));
            for (std::size_t page = 0; page < kEbcdicPageCount; ++page)
                all[2 + page][b] = kEbcdicTables[page][b];
        }
        return all;
    }();
    return tables;
}

} // namespace

std::string_view encodingName(Encoding encoding)
{
    return namesOf(encoding).name;
}

std::string encodingTitle(Encoding encoding)
{
    const EncodingNames &names = namesOf(encoding);
    std::string title(names.name);
    title += " \xE2\x80\x94 "; // an em dash, in UTF-8
    // One step only: the page named in euroOf must have words of its own in `users`.
    if (names.euroOf) {
        title += namesOf(*names.euroOf).users;
        title += ", with \xE2\x82\xAC"; // the euro sign
    } else {
        title += names.users;
    }
    return title;
}

std::string_view encodingKey(Encoding encoding)
{
    return namesOf(encoding).key;
}

std::optional<Encoding> encodingFromKey(std::string_view key)
{
    // Comparing with both ends given makes lengths count, so "ibm" matches no key, and neither
    // does an empty text.
    for (const EncodingNames &names : kNames) {
        if (std::equal(key.begin(), key.end(), names.key.begin(), names.key.end(),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return names.encoding;
    }
    return std::nullopt;
}

const std::array<char32_t, 256> &byteTable(Encoding encoding)
{
    // For UTF-8 this is the ASCII half, with U+FFFD for the bytes from 0x80 on.
    return byteTables()[static_cast<std::size_t>(encoding)];
}

// Searches the decoding table backwards, up to 256 entries a call. Where a table holds a character
// twice, the lowest byte wins. For UTF-8 only ASCII has a one-byte form.
std::optional<unsigned char> encodeCharacter(char32_t c, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return c < 0x80 ? std::optional(static_cast<unsigned char>(c)) : std::nullopt;
    const ByteTable &table = byteTable(encoding);
    const auto found = std::find(table.begin(), table.end(), c);
    if (found == table.end())
        return std::nullopt;
    return static_cast<unsigned char>(found - table.begin());
}

std::string encodeAscii(std::string_view ascii, Encoding encoding)
{
    std::string out(ascii);
    // UTF-8 and Windows-1252 write ASCII as the same bytes, so the copy is already right.
    if (!isEbcdic(encoding))
        return out;
    const unsigned char question = encodeCharacter(U'?', encoding).value_or('?');
    // The cast to unsigned char keeps a negative char from turning into a huge code point.
    for (char &c : out)
        c = static_cast<char>(
            encodeCharacter(static_cast<unsigned char>(c), encoding).value_or(question));
    return out;
}

char32_t windows1252ToUnicode(unsigned char byte)
{
    // Outside this range Windows-1252 agrees with the first 256 code points: 0xE9 is U+00E9.
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::u32string decode(std::string_view bytes, Encoding encoding)
{
    std::u32string out;
    if (isSingleByte(encoding)) {
        // One character per byte: filled in place, as the print job decodes every line.
        const ByteTable &table = byteTable(encoding);
        out.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[i] = table[static_cast<unsigned char>(bytes[i])];
        return out;
    }
    // UTF-8 never has more characters than bytes, so the string does not grow again in the loop.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int n = decodeUtf8At(bytes, i, cp);
        // Stepping one byte, not the length the lead byte promised, keeps good text after a broken
        // sequence: E2 82 41 gives two U+FFFD and then "A".
        if (n == 0) {
            out.push_back(U'\uFFFD');
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

void appendAsUtf8(std::string &out, std::string_view bytes, Encoding encoding)
{
    // Valid UTF-8 is already the wanted form and is copied whole. A malformed piece falls through
    // to decode(), so that its bad bytes arrive as encoded U+FFFD.
    if (encoding == Encoding::Utf8) {
        Utf8Validator check;
        check.feed(bytes);
        if (check.finish()) {
            out.append(bytes);
            return;
        }
    }
    for (char32_t cp : decode(bytes, encoding))
        appendUtf8(out, cp);
}

// The members carry the state from block to block: after a block ending in E2 82 one byte is
// pending, and AC at the start of the next completes the character. Once invalid, the check stays
// so and ignores further blocks; m_ascii is already false by then, as only a byte from 0x80 up can
// lead there.
void Utf8Validator::feed(std::string_view block)
{
    if (!m_valid)
        return;
    const char *data = block.data();
    const std::size_t size = block.size();
    for (std::size_t i = 0; i < size; ++i) {
        // Reports are mostly ASCII: between characters, skip it eight bytes at a time.
        if (m_pending == 0) {
            while (i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, data + i, 8);
                // The mask tests the top bit of all eight bytes at once, so byte order does not
                // matter. A word with any such bit is left to the byte-wise code below, as is a
                // tail shorter than eight bytes.
                if (word & 0x8080808080808080u)
                    break;
                i += 8;
            }
            // The skip can land exactly on the end, where data[i] would be out of bounds.
            if (i == size)
                break;
        }
        const auto b = static_cast<unsigned char>(data[i]);
        if (m_pending > 0) {
            if (b < m_lower || b > m_upper) {
                m_valid = false;
                return;
            }
            --m_pending;
            // The narrowed range holds for the second byte alone; later ones may be anything from
            // 0x80 to 0xBF.
            m_lower = 0x80;
            m_upper = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        m_ascii = false;
        const LeadInfo info = leadInfo(b);
        if (info.length == 0) {
            m_valid = false;
            return;
        }
        m_pending = info.length - 1;
        m_lower = info.lower;
        m_upper = info.upper;
    }
}

std::size_t prefixBytesForChars(std::string_view bytes, std::size_t maxChars, Encoding encoding)
{
    // A character takes at least one byte, so text of no more than `maxChars` bytes fits whole and
    // need not be walked.
    if (isSingleByte(encoding) || bytes.size() <= maxChars)
        return std::min(bytes.size(), maxChars);
    std::size_t pos = 0;
    for (std::size_t chars = 0; chars < maxChars && pos < bytes.size(); ++chars) {
        char32_t cp = 0;
        const int n = decodeUtf8At(bytes, pos, cp);
        // A malformed byte counts as one character, just as decode() makes one U+FFFD of it. For
        // 61 C3 A9 62 and two characters, `pos` goes to 1 and then to 3.
        pos += n == 0 ? 1 : n;
    }
    return pos;
}

} // namespace tarnelle::document
