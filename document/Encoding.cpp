#include "document/Encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarnelle::document {

namespace {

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
    if (info.length == 0 || pos + info.length > s.size())
        return 0;
    if (info.length == 1) {
        out = lead;
        return 1;
    }
    char32_t cp = lead & (0xFF >> (info.length + 1));
    for (int k = 1; k < info.length; ++k) {
        const auto c = static_cast<unsigned char>(s[pos + k]);
        const unsigned char lo = k == 1 ? info.lower : 0x80;
        const unsigned char hi = k == 1 ? info.upper : 0xBF;
        if (c < lo || c > hi)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    out = cp;
    return info.length;
}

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

} // namespace

char32_t windows1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::u32string decode(std::string_view bytes, Encoding encoding)
{
    std::u32string out;
    if (encoding == Encoding::Windows1252) {
        // One character per byte: filled in place, as the print job decodes every line.
        out.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[i] = windows1252ToUnicode(static_cast<unsigned char>(bytes[i]));
        return out;
    }
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int n = decodeUtf8At(bytes, i, cp);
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
                if (word & 0x8080808080808080u)
                    break;
                i += 8;
            }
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
    if (encoding == Encoding::Windows1252 || bytes.size() <= maxChars)
        return std::min(bytes.size(), maxChars);
    std::size_t pos = 0;
    for (std::size_t chars = 0; chars < maxChars && pos < bytes.size(); ++chars) {
        char32_t cp = 0;
        const int n = decodeUtf8At(bytes, pos, cp);
        pos += n == 0 ? 1 : n;
    }
    return pos;
}

} // namespace tarnelle::document
