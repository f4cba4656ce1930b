/*
 * Checks text search over document files, and beneath it the pattern object that turns a UTF-8
 * needle into the bytes of an encoding. Tests that call findText write a temporary file, open it
 * as a Document, search from a line and column, and compare the status and often the ends of the
 * match. Positions count from zero in UTF-16 units, not bytes, and the end lies one past the last
 * matched character. The last two tests use SearchPattern without a file: one compares folded
 * bytes letter by letter, the other holds its find against a plain string search.
 */
#include "document/Search.h"

#include "document/Document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

using namespace tarnelle::document;
namespace fs = std::filesystem;

namespace {

// Gives a test a folder of its own, made before the body runs and deleted after it, so the
// documents it opens can stay on disk for as long as the test reads from them.
class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the tests within one process. Without both, one test's TearDown could delete the files
        // of another.
        static std::atomic<int> counter { 0 };
        m_dir = fs::temp_directory_path()
            / ("tarnelle-search-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }

    void TearDown() override
    {
        // With an error code, remove_all reports a file system failure instead of throwing, so a
        // folder that can't be deleted doesn't turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Each call takes a new file name from m_files, so a second document in the same test doesn't
    // overwrite the file of the first, which may still be read.
    std::shared_ptr<Document> open(const std::string &bytes)
    {
        const fs::path path = m_dir / ("f" + std::to_string(m_files++));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the stream's buffer. Document::open on the next line reads the path
        // afresh and could otherwise see a short or empty file.
        out.close();
        return Document::open(path);
    }

    fs::path m_dir;
    int m_files = 0;
};

using Status = SearchResult::Status;
constexpr auto Forward = SearchDirection::Forward;
constexpr auto Backward = SearchDirection::Backward;

// "Grüße" and "KÖLN" in UTF-8; the same words in Windows-1252 (ü 0xFC, ß 0xDF, Ö 0xD6, ö 0xF6),
// and a euro sign, which Windows-1252 keeps at 0x80.
const std::string kUtf8 = "Zeile eins\n"
                          "Gr\xC3\xBC\xC3\x9F"
                          "e aus K\xC3\x96LN\r\n"
                          "\xF0\x9F\x98\x80 noch eine Zeile k\xC3\xB6ln \xE2\x82\xAC"
                          "5\n"
                          "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90 und Ende";
const std::string kCp1252 = "Zeile eins\r\n"
                            "Gr\xFC\xDF"
                            "e aus K\xD6LN\r"
                            "Preis \x80"
                            "5 noch eine Zeile k\xF6ln\n"
                            "Ende";

// One search and its expected outcome. The last three members have defaults, so rows that expect
// NotFound stop at the status, and rows that find without passing an end of the file leave out
// wrapped.
struct Case
{
    const char *name;
    const std::string *fixture;
    Encoding encoding;
    const char *needle; // UTF-8, as typed
    bool matchCase;
    TextPosition start;
    SearchDirection direction;
    Status status;
    TextPosition from {};
    TextPosition to {};
    bool wrapped = false;
};

TEST_F(SearchTest, FindsWhatThePreviewShowsInEitherEncoding)
{
    // The start is a boundary for where a match begins. Backward from { 2, 19 } passes over the
    // "köln" that begins right there and gives { 1, 10 }, while backward from { 2, 22 }, inside
    // "Zeile", still finds that word at { 2, 19 }. Forward from { 2, 22 } has passed its beginning
    // and wraps to { 0, 0 }.
    const std::vector<Case> cases = {
        // UTF-8
        { "utf8 case-insensitive non-ASCII", &kUtf8, Encoding::Utf8, "köln", false, { 0, 0 },
            Forward, Status::Found, { 1, 10 }, { 1, 14 } },
        { "utf8 match case skips the capitals", &kUtf8, Encoding::Utf8, "köln", true, { 0, 0 },
            Forward, Status::Found, { 2, 19 }, { 2, 23 } },
        { "utf8 column after a character beyond U+FFFF counts two", &kUtf8, Encoding::Utf8, "noch",
            true, { 0, 0 }, Forward, Status::Found, { 2, 3 }, { 2, 7 } },
        { "utf8 sharp s and umlaut, folded", &kUtf8, Encoding::Utf8, "GRÜSSE", false, { 0, 0 },
            Forward, Status::NotFound },
        { "utf8 Cyrillic, folded", &kUtf8, Encoding::Utf8, "москва", false, { 0, 0 }, Forward,
            Status::Found, { 3, 0 }, { 3, 6 } },
        { "utf8 next from after the first match", &kUtf8, Encoding::Utf8, "KÖLN", false, { 1, 14 },
            Forward, Status::Found, { 2, 19 }, { 2, 23 } },
        { "utf8 across the end wraps to the start", &kUtf8, Encoding::Utf8, "zeile", false,
            { 2, 20 }, Forward, Status::Found, { 0, 0 }, { 0, 5 }, true },
        { "utf8 previous from the second match", &kUtf8, Encoding::Utf8, "köln", false, { 2, 19 },
            Backward, Status::Found, { 1, 10 }, { 1, 14 } },
        { "utf8 previous before the first wraps to the last", &kUtf8, Encoding::Utf8, "köln", false,
            { 1, 10 }, Backward, Status::Found, { 2, 19 }, { 2, 23 }, true },
        { "utf8 euro sign", &kUtf8, Encoding::Utf8, "€5", true, { 0, 0 }, Forward, Status::Found,
            { 2, 24 }, { 2, 26 } },
        { "utf8 no match", &kUtf8, Encoding::Utf8, "Paris", false, { 1, 3 }, Forward,
            Status::NotFound },
        // Windows-1252: the UTF-8 needle matches the bytes the preview decodes
        { "cp1252 case-insensitive non-ASCII", &kCp1252, Encoding::Windows1252, "köln", false,
            { 0, 0 }, Forward, Status::Found, { 1, 10 }, { 1, 14 } },
        { "cp1252 match case", &kCp1252, Encoding::Windows1252, "köln", true, { 0, 0 }, Forward,
            Status::Found, { 2, 25 }, { 2, 29 } },
        { "cp1252 match case refuses the other case", &kCp1252, Encoding::Windows1252, "GRÜ", true,
            { 0, 0 }, Forward, Status::NotFound },
        { "cp1252 umlaut and sharp s", &kCp1252, Encoding::Windows1252, "GRÜßE", false, { 0, 0 },
            Forward, Status::Found, { 1, 0 }, { 1, 5 } },
        { "cp1252 euro sign is byte 0x80", &kCp1252, Encoding::Windows1252, "€5", true, { 0, 0 },
            Forward, Status::Found, { 2, 6 }, { 2, 8 } },
        { "cp1252 across the end wraps to the start", &kCp1252, Encoding::Windows1252, "zeile",
            false, { 2, 22 }, Forward, Status::Found, { 0, 0 }, { 0, 5 }, true },
        { "cp1252 previous", &kCp1252, Encoding::Windows1252, "ZEILE", false, { 2, 22 }, Backward,
            Status::Found, { 2, 19 }, { 2, 24 } },
        { "cp1252 previous wraps to the end", &kCp1252, Encoding::Windows1252, "ende", false,
            { 0, 0 }, Backward, Status::Found, { 3, 0 }, { 3, 4 }, true },
        { "cp1252 a character the code page lacks", &kCp1252, Encoding::Windows1252, "Ж", false,
            { 0, 0 }, Forward, Status::NotFound },
        { "cp1252 no match", &kCp1252, Encoding::Windows1252, "Paris", true, { 0, 0 }, Forward,
            Status::NotFound },
    };
    // Blocks of 3 bytes are shorter than the 5 bytes of "köln" in UTF-8 and than the 4-byte emoji,
    // so matches and single characters have to be carried across block ends. Blocks of 7 move
    // those ends elsewhere, and 1 MiB takes either fixture in one block. The answer must not
    // depend on the size.
    for (const std::size_t blockSize : { std::size_t(3), std::size_t(7), std::size_t(1) << 20 }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(blockSize));
            const auto document = open(*c.fixture);
            // No encoding was passed to open, so it was detected from the bytes. A wrong guess
            // would make the columns below meaningless, hence the check before the search.
            ASSERT_EQ(document->encoding(), c.encoding);
            const SearchResult result
                = findText(*document, c.needle, c.matchCase, c.start, c.direction, {}, blockSize);
            ASSERT_EQ(result.status, c.status);
            // Positions are compared only for a found match; rows expecting NotFound carry just
            // the default ones.
            if (c.status != Status::Found)
                continue;
            EXPECT_EQ(result.match.from, c.from);
            EXPECT_EQ(result.match.to, c.to);
            EXPECT_EQ(result.match.wrapped, c.wrapped);
        }
    }
}

// The search reads the file, not the lines the preview reads, which stop at 4096 characters.
TEST_F(SearchTest, FindsMatchesFarIntoLongLines)
{
    std::string bytes = "first\n" + std::string(100000, 'x');
    bytes.replace(6 + 90000, 6, "Needle");
    bytes += "\nlast line\n";
    const auto document = open(bytes);
    // Exact and folded searches are both run, as each has to carry the column through many blocks
    // of 4096 bytes.
    for (const bool matchCase : { true, false }) {
        const SearchResult result
            = findText(*document, "Needle", matchCase, { 0, 0 }, Forward, {}, 4096);
        ASSERT_EQ(result.status, Status::Found);
        EXPECT_EQ(result.match.from, (TextPosition { 1, 90000 }));
        EXPECT_EQ(result.match.to, (TextPosition { 1, 90006 }));
    }
    // And the search goes on from a column beyond the line's first 4096 characters.
    const SearchResult after = findText(*document, "line", false, { 1, 95000 }, Forward, {}, 4096);
    ASSERT_EQ(after.status, Status::Found);
    EXPECT_EQ(after.match.from, (TextPosition { 2, 5 }));
    EXPECT_FALSE(after.match.wrapped);
}

// The callback gets the bytes done and the total, and its return value decides whether the search
// goes on. A needle that doesn't occur forces the search through all 10001 bytes, so the last
// report must equal the file size.
TEST_F(SearchTest, ProgressCanCancelAndCountsTheWholeFile)
{
    const auto document = open(std::string(10000, 'a') + "\n");
    std::vector<std::uint64_t> seen;
    const SearchResult all = findText(
        *document, "zz", true, { 0, 0 }, Forward,
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, document->fileSize());
            seen.push_back(done);
            return true;
        },
        1000);
    EXPECT_EQ(all.status, Status::NotFound);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), document->fileSize());

    int calls = 0;
    // The third call returns false. The final count of 3 shows that the search stops there and
    // doesn't report once more on its way out.
    const SearchResult cancelled = findText(
        *document, "zz", true, { 0, 0 }, Forward,
        [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }, 1000);
    EXPECT_EQ(cancelled.status, Status::Cancelled);
    EXPECT_EQ(calls, 3);
}

TEST_F(SearchTest, EmptyNeedlesFilesAndLineEndsNeverMatch)
{
    const auto empty = open("");
    EXPECT_EQ(findText(*empty, "a", false, { 0, 0 }, Forward).status, Status::NotFound);
    const auto text = open("ab\ncd\n");
    EXPECT_EQ(findText(*text, "", false, { 0, 0 }, Forward).status, Status::NotFound);
    // The bytes "b\nc" do stand in the file, yet a match may not run over a line end, so the
    // needle is refused.
    EXPECT_EQ(findText(*text, "b\nc", false, { 0, 0 }, Forward).status, Status::NotFound);
    // 0xFF can't occur in valid UTF-8, so this needle stands for no character. It gives NotFound
    // rather than an error.
    EXPECT_EQ(findText(*text, "\xFF", false, { 0, 0 }, Forward).status, Status::NotFound);
    // A start past the end of the file searches from the start.
    const SearchResult past = findText(*text, "cd", false, { 9, 9 }, Forward);
    ASSERT_EQ(past.status, Status::Found);
    EXPECT_EQ(past.match.from, (TextPosition { 1, 0 }));
}

TEST_F(SearchTest, LineAtOffsetAgreesWithTheLineStarts)
{
    std::string bytes;
    // Lines hold 0 to 6 characters, and each third one ends in CRLF. As 7 and 3 share no factor,
    // each length meets both line ends within 21 lines, empty lines included.
    for (int i = 0; i < 300; ++i)
        bytes += std::string(static_cast<std::size_t>(i % 7), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
    const auto document = open(bytes);
    for (std::size_t line = 0; line < document->lineCount(); ++line) {
        const std::uint64_t start = document->lineOffset(line);
        // On the last round this asks for the offset of line lineCount(), one past the last line,
        // so lineOffset has to answer there as well.
        const std::uint64_t next = document->lineOffset(line + 1);
        for (std::uint64_t at = start; at < next; ++at)
            ASSERT_EQ(document->lineAtOffset(at), line) << "offset " << at;
    }
}

} // namespace

// Find in a code page: the needle is put into the page's bytes, and case folds through the
// characters the bytes stand for, national letters included.
TEST_F(SearchTest, FindsInEveryCodePage)
{
    // Writes the text one byte per character and opens it with the encoding stated, not detected,
    // while the record format stays open. value() throws if the page lacks a character, so the
    // text must be encodable in each page of the table.
    const auto openIn = [this](const std::u32string &text, Encoding encoding) {
        std::string bytes;
        for (const char32_t c : text)
            bytes.push_back(static_cast<char>(encodeCharacter(c, encoding).value()));
        const fs::path path = m_dir / ("cp" + std::to_string(m_files++));
        // The stream is a temporary, destroyed and thereby closed at the end of this statement, so
        // the file is complete when the next one opens it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return Document::open(path, FormatChoice { encoding, std::nullopt });
    };
    // Hides the Case above within this test. The text is a single line, so one column is enough to
    // give the start of a match.
    struct Case
    {
        const char *name;
        Encoding encoding;
        const char *needle;
        bool matchCase;
        std::int64_t column; // -1: not found
    };
    // "Gruss aus KÖLN, köln und Köln [x] ~": Ö and ö sit at other bytes in 037 and in 273.
    const std::u32string text = U"Gruss aus K\u00D6LN, k\u00F6ln und K\u00F6ln [x] ~";
    // "KÖLN" starts at column 10, "köln" at 16 and "Köln" at 25. An exact "Köln" therefore passes
    // over two words, while a folded one stops at 10. The euro sign has no byte in 037, so that
    // needle can't match.
    const Case cases[] = {
        { "037, exact", Encoding::Ibm037, "K\xC3\xB6ln", true, 25 },
        { "037, any case", Encoding::Ibm037, "k\xC3\xB6ln", false, 10 },
        { "037, any case from capitals", Encoding::Ibm037, "GRUSS", false, 0 },
        { "037, case kept", Encoding::Ibm037, "gruss", true, -1 },
        { "037, brackets", Encoding::Ibm037, "[x]", true, 30 },
        { "273, exact", Encoding::Ibm273, "k\xC3\xB6ln", true, 16 },
        { "273, any case", Encoding::Ibm273, "K\xC3\xB6LN", false, 10 },
        { "273, brackets", Encoding::Ibm273, "[X]", false, 30 },
        { "273, tilde", Encoding::Ibm273, "~", true, 34 },
        { "1047, brackets", Encoding::Ibm1047, "[x]", true, 30 },
        { "500, any case", Encoding::Ibm500, "\xC3\xB6LN", false, 11 },
        { "037 has no euro sign", Encoding::Ibm037, "\xE2\x82\xAC", false, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = openIn(text, c.encoding);
        ASSERT_EQ(document->encoding(), c.encoding);
        const SearchResult result = findText(*document, c.needle, c.matchCase, { 0, 0 }, Forward);
        if (c.column < 0) {
            EXPECT_EQ(result.status, Status::NotFound);
            continue;
        }
        ASSERT_EQ(result.status, Status::Found);
        EXPECT_EQ(result.match.from, (TextPosition { 0, c.column }));
        // Decoding the needle gives its length in characters. "Köln" is 5 bytes in UTF-8 but 4
        // columns, so a match at 25 ends at 29.
        const std::int64_t length
            = static_cast<std::int64_t>(decode(c.needle, Encoding::Utf8).size());
        EXPECT_EQ(result.match.to, (TextPosition { 0, c.column + length }));
    }
}

// Every code page folds every pair of Latin-1 letters it holds both of, as UTF-8 does.
TEST_F(SearchTest, EveryCodePageFoldsItsLatinLetters)
{
    for (const Encoding encoding : kEncodings) {
        if (!isEbcdic(encoding))
            continue;
        SCOPED_TRACE(std::string(encodingName(encoding)));
        int pairs = 0;
        for (char32_t upper = 0x41; upper <= 0xDE; ++upper) {
            // Takes A to Z and U+00C0 to U+00DE, without U+00D7, the multiplication sign, which
            // sits among the capitals but has no small form.
            const bool letter = (upper <= 0x5A) || (upper >= 0xC0 && upper != 0xD7);
            if (!letter)
                continue;
            // In both ranges the small letter lies 32 above its capital: U+00C4 gives U+00E4.
            const char32_t lower = upper + 32;
            if (!encodeCharacter(upper, encoding) || !encodeCharacter(lower, encoding))
                continue;
            // Latin-1 is Windows-1252 at these code points.
            std::string upperUtf8;
            std::string lowerUtf8;
            appendAsUtf8(
                upperUtf8, std::string(1, static_cast<char>(upper)), Encoding::Windows1252);
            appendAsUtf8(
                lowerUtf8, std::string(1, static_cast<char>(lower)), Encoding::Windows1252);
            const SearchPattern folded(upperUtf8, encoding, false);
            EXPECT_EQ(folded.bytes(), SearchPattern(lowerUtf8, encoding, false).bytes());
            // The text side has to fold to the very bytes the needle folds to, or a search
            // ignoring case would miss letters that are there. The haystack holds the capital as
            // the page encodes it.
            std::string haystack(1, static_cast<char>(*encodeCharacter(upper, encoding)));
            folded.fold(haystack.data(), haystack.size());
            EXPECT_EQ(haystack, folded.bytes()) << "U+" << std::hex << unsigned(upper);
            // With case kept the two patterns must differ; otherwise the equality above would hold
            // even if the page gave both letters the same byte.
            EXPECT_NE(SearchPattern(upperUtf8, encoding, true).bytes(),
                SearchPattern(lowerUtf8, encoding, true).bytes());
            ++pairs;
        }
        // The ranges hold 26 + 30 pairs, so a page may lack one at most. The floor also keeps the
        // test from passing because the loop skipped everything.
        EXPECT_GE(pairs, 26 + 29);
    }
}

namespace {

// In an EBCDIC code page a case-blind search compares through the fold table instead of folding
// the text: it finds what folding the text and searching it finds, and with case what a plain
// search finds, at every alignment, with the needle's ends on letters and on case-less bytes,
// near the start and the end of the text.
TEST(SearchPattern, EbcdicSearchFindsWhatFoldingTheTextFinds)
{
    // A fixed seed gives the same texts and needles on each run, so the round number in a failure
    // message is enough to meet the case again.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator, which works modulo 2^32, repeat after short periods,
        // so they are shifted out first. below must not be zero.
        return (seed >> 8) % below;
    };
    for (const Encoding encoding : { Encoding::Ibm037, Encoding::Ibm273, Encoding::Ibm1140 }) {
        // A small alphabet of both cases, accents and case-less bytes, so that matches and near
        // matches are common.
        std::string alphabet;
        for (const char32_t c : { U'a', U'A', U'b', U'B', U'\u00E4', U'\u00C4', U'1', U' ' })
            alphabet.push_back(static_cast<char>(*encodeCharacter(c, encoding)));
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 0 to 69, so the text can be empty or shorter than the needle, which
            // has 1 to 4 characters.
            std::string text(next(70), '\0');
            for (char &c : text)
                c = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
            std::string needleUtf8;
            const std::size_t length = 1 + next(4);
            for (std::size_t k = 0; k < length; ++k) {
                const char byte = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
                // SearchPattern takes its needle in UTF-8, so the page's byte is decoded here and
                // the pattern turns it back into a byte of the page.
                appendAsUtf8(needleUtf8, std::string_view(&byte, 1), encoding);
            }
            const SearchPattern pattern(needleUtf8, encoding, false);
            ASSERT_TRUE(pattern.canMatch());
            ASSERT_FALSE(pattern.wantsFoldedText());
            // The reference result folds a copy and searches it with std::string::find. The
            // pattern gets the unfolded text, and a miss must be npos on both sides.
            std::string folded = text;
            pattern.fold(folded.data(), folded.size());
            ASSERT_EQ(pattern.find(text), folded.find(pattern.bytes()))
                << encodingName(encoding) << " round " << round << " needle " << needleUtf8;
            const SearchPattern exact(needleUtf8, encoding, true);
            ASSERT_FALSE(exact.wantsFoldedText());
            ASSERT_EQ(exact.find(text), text.find(exact.bytes()))
                << encodingName(encoding) << " round " << round << " needle " << needleUtf8;
        }
    }
}

} // namespace
