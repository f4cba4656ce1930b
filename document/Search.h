#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarnelle::document {

class Document;
enum class Encoding;

// A place in the document as the viewer counts it: a line, and a column in the line's decoded
// text in UTF-16 code units (one per character but for characters beyond U+FFFF, which take
// two), the unit the preview's text positions use.
struct TextPosition
{
    std::size_t line = 0;
    std::int64_t column = 0;
    auto operator<=>(const TextPosition &) const = default;
};

struct SearchMatch
{
    TextPosition from;
    TextPosition to; // just after the match's last character
    bool wrapped = false; // found only after passing the end (or the start) of the file
};

enum class SearchDirection { Forward, Backward };

// Called about once per block read with the bytes searched so far and the bytes to search in
// all; returning false cancels the search.
using SearchProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct SearchResult
{
    enum class Status { Found, NotFound, Cancelled };
    Status status = Status::NotFound;
    SearchMatch match; // when found
};

// What the user typed, in UTF-8, put into the bytes the document's encoding uses for it, and
// folded when case does not matter. Empty when the text cannot occur in a file of that encoding
// (a character its code page lacks). The text never holds a line end.
class SearchPattern
{
public:
    SearchPattern(std::string_view utf8Text, Encoding encoding, bool matchCase);

    bool canMatch() const { return !m_bytes.empty(); }
    const std::string &bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }
    bool matchCase() const { return m_matchCase; }
    // The match's length in the units of TextPosition::column.
    std::int64_t columns() const { return m_columns; }

    // Folds a stretch of the document's bytes in place the way the pattern was folded. A
    // character cut at either end of the stretch is left as it is.
    void fold(char *bytes, std::size_t size) const;

    // Whether find() wants the text folded first. When case matters nothing is folded, and in
    // an EBCDIC code page find() compares through the fold table itself.
    bool wantsFoldedText() const { return !m_matchCase && !m_blind; }

    // Where the pattern first occurs in `text` (folded first if wantsFoldedText()), or npos.
    std::size_t find(std::string_view text) const;

private:
    // For a search in an EBCDIC code page, which folds nothing: the bytes that fold to the
    // pattern's first and last byte, two of each (the same byte twice when only one does or
    // when case matters).
    struct Blind
    {
        std::array<unsigned char, 2> first {};
        std::array<unsigned char, 2> last {};
        const std::array<unsigned char, 256> *fold = nullptr;
    };

    std::string m_bytes;
    Encoding m_encoding;
    bool m_matchCase;
    std::int64_t m_columns = 0;
    bool m_blind = false;
    Blind m_blindBytes;
};

// Searches the file on disk for `text`, from `start` in `direction`, wrapping around at the end
// (or the start) of the file, and in blocks of `blockSize` bytes, so memory stays the same
// whatever the file's size and its lines' lengths.
//
// Forward, the first match that starts at or after `start`; backward, the last one that starts
// before it. Throws FileChangedError when the file was changed on disk.
SearchResult findText(const Document &document, std::string_view text, bool matchCase,
    TextPosition start, SearchDirection direction, const SearchProgress &progress = {},
    std::size_t blockSize = std::size_t(4) << 20);

} // namespace tarnelle::document
