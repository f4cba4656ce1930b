/*
 * Opens real files from disk as a Document and checks the lines, encoding, counts, progress
 * reports and errors that come back. A test writes exact bytes into its own folder, opens them and
 * compares lines with what it expects. Several tests repeat this with blocks of a few bytes, so
 * that line ends and multi-byte characters fall across block borders. The tests on changing files
 * depend on their order: open first, alter the file through a stream that is closed again, then
 * read or refresh. Where refresh() takes in growth, a fresh open of the same path serves as the
 * reference.
 */
#include "document/Document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnelle::document;
namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed afterwards.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, and the counter keeps
        // tests within one process apart; the folder name needs both.
        static std::atomic<int> counter { 0 };
        m_dir = fs::temp_directory_path()
            / ("tarnelle-document-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }

    void TearDown() override
    {
        // The overloads taking an error code do not throw, so a clean-up that fails cannot turn a
        // passed test into a failed one.
        std::error_code ignored;
        // BadInputNamesTheFileAndTheReason leaves a file of this name without any permissions. In
        // the other tests it does not exist, and the error is dropped.
        fs::permissions(m_dir / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    // Truncates a file that already has this name, so loops may reuse one. Binary mode keeps CR
    // and LF as given on every platform, and the stream closes on return, so the bytes are written
    // out before the caller opens the file.
    fs::path write(const std::string &name, const std::string &bytes)
    {
        fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Uses the plain line() call, so a line over the read limit comes back cut, and a file changed
    // in place since the open makes this throw.
    static std::vector<std::string> allLines(const Document &document)
    {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < document.lineCount(); ++i)
            lines.push_back(document.line(i));
        return lines;
    }

    fs::path m_dir;
};

using Lines = std::vector<std::string>;

TEST_F(DocumentTest, LineEndsAndCountAtAnyBlockSize)
{
    struct Case
    {
        std::string bytes;
        Lines lines;
    };
    // A line end closes a line and starts none: "a\n" is one line, and an empty file has none.
    // Only CR followed by LF is a pair, so "\n\r" is two ends, while "a\r\r\nb" is a lone CR, then
    // a pair closing an empty line. The input with a NUL needs its explicit lengths, 16 and 10,
    // since the literal would otherwise stop at the NUL.
    const Case cases[] = {
        { "", {} },
        { "a", { "a" } },
        { "a\r\n", { "a" } },
        { "a\n", { "a" } },
        { "a\r", { "a" } },
        { "\r\n", { "" } },
        { "\n\n", { "", "" } },
        { "\r\r", { "", "" } },
        { "\n\r", { "", "" } },
        { "one\r\ntwo\r\n", { "one", "two" } },
        { "one\r\ntwo", { "one", "two" } },
        { "one\rtwo\nthree\r\nfour", { "one", "two", "three", "four" } },
        { "a\r\r\nb", { "a", "", "b" } },
        { "a\n\r\nb\r\n\r\n", { "a", "", "b", "" } },
        { "\r\n\r\nx", { "", "", "x" } },
        { std::string("nul\0inside\r\nnext", 16), { std::string("nul\0inside", 10), "next" } },
        { "tab\tbell\a\x1b[0m\x7f\r\n", { "tab\tbell\a\x1b[0m\x7f" } },
    };
    int n = 0;
    for (const Case &c : cases) {
        const fs::path path = write("case" + std::to_string(n++) + ".txt", c.bytes);
        // A block of 1 separates every CR from its LF, while 4096 holds each of these inputs
        // whole; the sizes between move the border through the text.
        for (std::size_t block : { 1, 2, 3, 4, 7, 4096 }) {
            const auto document = Document::open(path, {}, block);
            EXPECT_EQ(allLines(*document), c.lines)
                << "input " << ::testing::PrintToString(c.bytes) << ", block " << block;
        }
    }
}

TEST_F(DocumentTest, CrLfSplitBetweenBlocksIsOneLineEnd)
{
    // With 4-byte blocks, the CR is the last byte of the first block and its LF the first of the
    // second; the same goes for every later line.
    const fs::path path = write("split.txt", "abc\r\ndef\r\ngh\r\n");
    const auto document = Document::open(path, {}, 4);
    EXPECT_EQ(allLines(*document), (Lines { "abc", "def", "gh" }));
}

TEST_F(DocumentTest, ReadsAtMostTheReadLimit)
{
    const std::string longLine(5000, 'x');
    const std::string euro = "\xE2\x82\xAC";
    // 4095 ASCII characters, then a three-byte character straddling byte 4096.
    const std::string straddling = std::string(4095, 'a') + euro + euro + "tail";
    const fs::path path = write("long.txt", longLine + "\r\n" + straddling + "\r\nshort\r\n");
    // With blocks of 1000 bytes the long lines must be put together from several blocks; the
    // default size must give the same result.
    for (std::size_t block : { std::size_t(1000), Document::kDefaultBlockSize }) {
        const auto document = Document::open(path, {}, block);
        ASSERT_EQ(document->lineCount(), 3u);
        EXPECT_EQ(document->encoding(), Encoding::Utf8);
        EXPECT_EQ(document->line(0), std::string(4096, 'x'));
        // The limit of 4096 falls after the first byte of the first euro sign. That character is
        // finished rather than split, so the line has 4095 + 3 = 4098 bytes, and the second euro
        // sign is left out.
        EXPECT_EQ(document->line(1), std::string(4095, 'a') + euro);
        EXPECT_EQ(document->line(2), "short");
        // Measures the line in the file, not the cut text that line() returns, and leaves out its
        // CR LF.
        EXPECT_EQ(document->longestLineBytes(), 5000u);
    }
}

TEST_F(DocumentTest, LineLongerThanTheIndexSpanField)
{
    // Spans over 64 KiB are kept apart from the compact index; lines after them must still be
    // found exactly.
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        bytes += "line " + std::to_string(i);
        if (i % 70 == 3)
            bytes += std::string(70000 + i, 'y');
        // Even lines end in two bytes and odd ones in one, so an index that assumed one length of
        // line end would drift.
        bytes += (i % 2) ? "\n" : "\r\n";
    }
    const fs::path path = write("spans.txt", bytes);
    const auto document = Document::open(path, {}, 65536);
    ASSERT_EQ(document->lineCount(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        const std::string expected = "line " + std::to_string(i);
        EXPECT_EQ(document->line(i).substr(0, expected.size()), expected) << i;
        EXPECT_EQ(document->line(i).size(), i % 70 == 3 ? 4096u : expected.size()) << i;
    }
    // Both line numbers are included, and line ends count too, so all the lines together give
    // exactly the file size, even though line() cuts three of them.
    EXPECT_EQ(document->bytesOfLines(0, 199), bytes.size());
    // Less than 8 bytes a line, which is what one plain 64-bit offset for each line would take;
    // the three long spans must fit in that as well.
    EXPECT_LT(document->indexBytes(), 200u * 8);
}

TEST_F(DocumentTest, OneGigabyteLine)
{
    // A sparse file: a gigabyte of NULs between a first character and the line end costs no
    // disk, and reads fast.
    const fs::path path = write("huge.txt", "x");
    // 2^30 bytes including the "x" already written. The line end is appended after them, so the
    // first line is exactly this long.
    const std::uint64_t size = std::uint64_t(1) << 30;
    fs::resize_file(path, size);
    {
        // The inner scope closes the stream, so the line end is in the file before the open below.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "\r\nlast\r\n";
    }
    const auto document = Document::open(path);
    ASSERT_EQ(document->lineCount(), 2u);
    EXPECT_EQ(document->line(0), "x" + std::string(4095, '\0'));
    EXPECT_EQ(document->line(1), "last");
    EXPECT_EQ(document->longestLineBytes(), size);
    // NUL is a valid one-byte UTF-8 character, so a gigabyte of them does not change the encoding.
    EXPECT_EQ(document->encoding(), Encoding::Utf8);
}

TEST_F(DocumentTest, DecidesTheEncodingFromTheWholeFile)
{
    struct Case
    {
        std::string bytes;
        Encoding encoding;
    };
    // One invalid byte anywhere makes the whole file Windows-1252. The byte after 10000 letters
    // lies at offset 10002, in the third block of 4096, so a look at the start alone would miss
    // it. A sequence cut off by the end of the file is invalid too.
    const Case cases[] = {
        { "", Encoding::Utf8 }, { "plain\r\n", Encoding::Utf8 },
        { "caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n", Encoding::Utf8 },
        { "caf\xE9\r\n", Encoding::Windows1252 },
        { std::string(10000, 'a') + "\r\n\x80 euro", Encoding::Windows1252 }, // late in the file
        { "cut \xE2\x82", Encoding::Windows1252 },
        { "0123456789abc\xC3\xA9" + std::string(20, 'd'), Encoding::Utf8 },
        { "0123456789abc\xC3" + std::string(20, 'd'), Encoding::Windows1252 }, // lead, no trail
    };
    int n = 0;
    for (const Case &c : cases) {
        const fs::path path = write("enc" + std::to_string(n++) + ".txt", c.bytes);
        // With one-byte blocks each multi-byte character is spread over several blocks, so the
        // check has to carry an unfinished sequence from one block to the next.
        for (std::size_t block : { 1, 4096 }) {
            const auto document = Document::open(path, {}, block);
            EXPECT_EQ(document->encoding(), c.encoding) << ::testing::PrintToString(c.bytes);
        }
    }
    // Bytes are kept as they are, whatever the encoding.
    const auto latin = Document::open(write("latin.txt", "caf\xE9\r\n"));
    EXPECT_EQ(latin->line(0), "caf\xE9");
}

TEST_F(DocumentTest, ReportsProgressUpToTheFileSize)
{
    const fs::path path = write("progress.txt", std::string(10000, 'p'));
    std::uint64_t last = 0;
    int calls = 0;
    // The result is not kept: the calls counted here all come during the open itself.
    Document::open(
        path,
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, 10000u);
            EXPECT_GE(done, last);
            last = done;
            ++calls;
        },
        1024);
    EXPECT_EQ(last, 10000u);
    // 10000 bytes in blocks of 1024 make nine full blocks and a rest of 784, so at least ten
    // reports are due. More are allowed, as is the same position twice.
    EXPECT_GE(calls, 10);
}

TEST_F(DocumentTest, BadInputNamesTheFileAndTheReason)
{
    struct Case
    {
        fs::path path;
        std::string reason; // empty: the system's own words, in the user's language
    };
#ifdef _WIN32
    const std::string missing;
#else
    const std::string missing = "No such file or directory";
#endif
    std::vector<Case> cases = {
        { m_dir / "missing.txt", missing },
        { m_dir, "Is a directory" },
        { m_dir / "missing-folder" / "x.txt", missing },
    };
#ifdef _WIN32
    cases.push_back({ "NUL", "Not a regular file" });
#else
    const fs::path fifo = m_dir / "pipe";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({ fifo, "Not a regular file" }); // and must not hang waiting for a writer
    cases.push_back({ "/dev/null", "Not a regular file" });
    if (::geteuid() != 0) { // root reads everything
        // TearDown gives the permissions back by this very name, so the two must be changed
        // together.
        const fs::path locked = write("locked", "secret");
        fs::permissions(locked, fs::perms::none);
        cases.push_back({ locked, "Permission denied" });
    }
#endif
    for (const Case &c : cases) {
        // Only DocumentError is caught; an exception of an unrelated type leaves the loop and
        // fails the test.
        try {
            Document::open(c.path);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const DocumentError &error) {
            const std::string prefix = "Cannot open \"" + c.path.string() + "\": ";
            const std::string text = error.what();
            // Where the system words the reason itself, only its form is checked: not empty, on
            // one line and without a closing full stop.
            if (!c.reason.empty()) {
                EXPECT_EQ(text, prefix + c.reason);
                continue;
            }
            // One line of text that a sentence can go on from.
            ASSERT_EQ(text.substr(0, prefix.size()), prefix);
            const std::string reason = text.substr(prefix.size());
            ASSERT_FALSE(reason.empty()) << text;
            EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << text;
            EXPECT_NE(reason.back(), '.') << text;
        }
    }
}

TEST_F(DocumentTest, FileReplacedOrDeletedStillReadsAsOpened)
{
    const fs::path path = write("report.txt", "first\r\nsecond\r\n");
    const auto document = Document::open(path);
    // Another program writes a new version and renames it over the old one.
    const fs::path next = write("report.new", "other\r\ntext\r\nlonger\r\n");
#ifdef _WIN32
    // Windows may refuse to replace a file that is open, even one shared for deletion.
    std::error_code refused;
    // Either outcome will do: if the rename is refused, the old file simply stays in place, and
    // the checks below hold just the same.
    fs::rename(next, path, refused);
#else
    // The rename only gives the name to another file. The old one stays readable through whatever
    // still holds it open, which is what the document has to rely on.
    fs::rename(next, path);
#endif
    EXPECT_EQ(allLines(*document), (Lines { "first", "second" }));
    fs::remove(path);
    EXPECT_EQ(allLines(*document), (Lines { "first", "second" }));
    EXPECT_EQ(document->path(), path);
}

TEST_F(DocumentTest, FileChangedInPlaceThrowsOnRead)
{
    const fs::path path = write("grow.txt", "first\r\nsecond\r\n");
    const auto document = Document::open(path);
    EXPECT_EQ(document->line(0), "first"); // now cached: the check must not depend on a read
    {
        // Appending changes the same file the document has open, unlike the rename in the test
        // before, so its old content can no longer be vouched for.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "third\r\n";
    }
    try {
        document->line(0);
        FAIL() << "no error after the file grew";
    } catch (const FileChangedError &error) {
        EXPECT_EQ(std::string(error.what()),
            "The file \"" + path.string() + "\" changed since it was opened.");
    }
    // Opening it again sees the new text.
    EXPECT_EQ(allLines(*Document::open(path)), (Lines { "first", "second", "third" }));
}

// A reader of every line (the print job) asks the file system only when it reads from disk:
// what it gets is still the file as it was opened, or an error.
TEST_F(DocumentTest, AReaderOfEveryLineIsCheckedWhenItReadsFromDisk)
{
    // About 700 KB of text, so that the last line lies far from what reading the first one brings
    // into memory.
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const fs::path path = write("long.txt", text);
    const auto document = Document::open(path);
    const auto check = Document::DiskCheck::WhenReadFromDisk;
    EXPECT_EQ(document->line(0, check), "line 0");
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "more\r\n";
    }
    EXPECT_EQ(document->line(1, check), "line 1"); // held in memory since before the change
    EXPECT_THROW(document->line(59999, check), FileChangedError); // far on: read from disk
    // The same line that was just handed out from memory: the default check looks at the file even
    // when no disk read is needed.
    EXPECT_THROW(document->line(1), FileChangedError); // every read asks
    EXPECT_THROW(document->checkUnchanged(), FileChangedError);
}

// A file that only grows is taken in by refresh(): whatever the point where it was first opened,
// the lines are those of the whole file opened anew.
TEST_F(DocumentTest, RefreshFollowsAFileThatOnlyGrows)
{
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    std::mt19937 random(777);
    // Two of the five characters are line ends, so splits between a CR and its LF come up often.
    // The LF that arrives later must then join the CR already seen, not add an empty line.
    const char alphabet[] = { 'a', 'b', '\r', '\n', ' ' };
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 300);
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random() % sizeof(alphabet)];
        // The split may fall anywhere from 0, an empty file that grows, up to the full size, where
        // nothing is appended and refresh() must answer None.
        const std::size_t split = bytes.empty() ? 0 : random() % (bytes.size() + 1);
        const fs::path path = write("grow.txt", bytes.substr(0, split));
        const auto document = Document::open(path);
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << bytes.substr(split);
        }
        const Document::DiskChange expected
            = split == bytes.size() ? Document::DiskChange::None : Document::DiskChange::Grew;
        ASSERT_EQ(document->refresh(), expected) << ::testing::PrintToString(bytes) << split;
        EXPECT_EQ(allLines(*document), allLines(*Document::open(path)))
            << ::testing::PrintToString(bytes) << " split at " << split;
        EXPECT_EQ(document->fileSize(), bytes.size());
        // The first refresh() has taken over the new size, so a second one finds nothing more to
        // do.
        EXPECT_EQ(document->refresh(), Document::DiskChange::None);
    }
}

TEST_F(DocumentTest, RefreshFollowsLongLinesAndManyLines)
{
    std::string first;
    for (int i = 0; i < 100; ++i)
        first += "line " + std::to_string(i) + "\n";
    first += std::string(70000, 'x'); // longer than a span's 16 bits, and no line end yet
    const fs::path path = write("log.txt", first);
    const auto document = Document::open(path);
    const std::uint64_t before = document->generation();
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(70000, 'y') << "\r\nnext\r\n";
    }
    ASSERT_EQ(document->refresh(), Document::DiskChange::Grew);
    // Taking in growth moves the generation on by exactly one, however many lines arrive.
    EXPECT_EQ(document->generation(), before + 1);
    ASSERT_EQ(document->lineCount(), 102u);
    EXPECT_EQ(document->line(99), "line 99");
    EXPECT_EQ(document->line(101), "next");
    EXPECT_EQ(document->longestLineBytes(), 140000u);
    EXPECT_EQ(document->bytesOfLines(100, 100), 140002u);
    EXPECT_EQ(allLines(*document), allLines(*Document::open(path)));
}

TEST_F(DocumentTest, RefreshTellsAnyOtherChange)
{
    const std::string text = "first line\r\nsecond line\r\n";
    struct Case
    {
        const char *what;
        std::function<void(const fs::path &)> change;
        Document::DiskChange expected;
    };
    const Case cases[] = {
        { "untouched", [](const fs::path &) {}, Document::DiskChange::None },
        { "truncated", [](const fs::path &path) { fs::resize_file(path, 5); },
            Document::DiskChange::Other },
        { "rewritten, same size",
            [&](const fs::path &path) {
                const auto written = fs::last_write_time(path);
                // The unnamed stream closes at the end of this statement. The time set afterwards
                // is therefore not overwritten by a late write.
                std::ofstream(path, std::ios::binary | std::ios::trunc)
                    << "FIRST LINE\r\nsecond line\r\n";
                // Within the clock's tick the time may not move on its own.
                fs::last_write_time(path, written + std::chrono::seconds(2));
            },
            Document::DiskChange::Other },
        { "rewritten, longer",
            [&](const fs::path &path) {
                // The file goes from 25 to 32 bytes, so by size alone this would pass for growth;
                // the changed beginning has to give it away.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << "other\r\n" << text;
            },
            Document::DiskChange::Other },
#ifndef _WIN32 // Windows may refuse to rename over a file that is open
        { "replaced by another file",
            [&](const fs::path &path) {
                const fs::path next = path.string() + ".new";
                // The new file starts with the very same text and goes on, just as a grown one
                // would. Only its being a different file tells the two apart.
                std::ofstream(next, std::ios::binary) << text << "more\r\n";
                fs::rename(next, path);
            },
            Document::DiskChange::Other },
#endif
        { "grown by bytes that are not UTF-8",
            [](const fs::path &path) {
                // The open settled on UTF-8, and 0xE9 before a CR is not valid there. The whole
                // file would now be read as Windows-1252, so this cannot count as plain growth.
                std::ofstream(path, std::ios::binary | std::ios::app) << "caf\xE9\r\n";
            },
            Document::DiskChange::Other },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = write("changed.txt", text);
        const auto document = Document::open(path);
        ASSERT_EQ(document->encoding(), Encoding::Utf8);
        c.change(path);
        EXPECT_EQ(document->refresh(), c.expected);
        // A change answered with Other leaves the document's lines as they were, even when the
        // file now has fewer or more.
        EXPECT_EQ(document->lineCount(), 2u);
    }
}

TEST_F(DocumentTest, RandomTextMatchesASimpleSplit)
{
    // Reference: split the bytes by the line rules the plain way.
    std::mt19937 random(12345);
    const char alphabet[] = { 'a', 'b', '\r', '\n', '\0', ' ' };
    for (int round = 0; round < 30; ++round) {
        std::string bytes;
        // At most 199 bytes, far below the read limit, so line() cuts nothing and the plain split
        // stays a fair reference.
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random() % sizeof(alphabet)];
        Lines expected;
        std::string current;
        bool open = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                // Skips the LF of a pair, so that the two count once. "a\r\n\rb" gives "a", then
                // an empty line for the lone CR, then "b".
                if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    ++i;
                expected.push_back(current);
                current.clear();
                open = false;
            } else {
                current += bytes[i];
                open = true;
            }
        }
        // Text after the last line end is a line of its own; when the bytes finish with a line
        // end, nothing is left to add.
        if (open)
            expected.push_back(current);
        const fs::path path = write("random.txt", bytes);
        for (std::size_t block : { 1, 2, 5, 64 }) {
            EXPECT_EQ(allLines(*Document::open(path, {}, block)), expected)
                << ::testing::PrintToString(bytes) << " block " << block;
        }
    }
}

} // namespace

// A compressed file would read as pages of noise: the open refuses it, whatever it is asked to
// read the file as, naming the file and the compressor. "BZh" without the rest is text.
TEST_F(DocumentTest, CompressedFilesAreRefused)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string name;
        std::string bytes;
        std::string kind; // empty: opens
    };
    // The s suffix keeps the NUL bytes inside and at the end of these signatures; a plain literal
    // would be cut at its first NUL when made into a string.
    const Case cases[] = {
        { "report.txt.gz", "\x1F\x8B\x08\x08\x00\x00\x00\x00\x00\x03report.txt\x00"s, "gzip" },
        { "report.zst", "\x28\xB5\x2F\xFD\x24\x00"s, "zstd" },
        { "report.xz", "\xFD\x37\x7A\x58\x5A\x00\x00\x04\xE6\xD6"s, "xz" },
        { "report.bz2", "BZh91AY&SY\x4E\xEC\xE8\x36"s, "bzip2" },
        { "bzh.txt", "BZh9 BRANCH TOTALS\n BRANCH 1\n"s, "" },
    };
    const FormatChoice ebcdic { Encoding::Ibm037, std::nullopt };
    for (const Case &c : cases) {
        const fs::path path = write(c.name, c.bytes);
        // Once with the format left to detection and once with a code page chosen, since a user's
        // choice must not get a compressed file past the check.
        for (const FormatChoice &choice : { FormatChoice {}, ebcdic }) {
            if (c.kind.empty()) {
                EXPECT_GT(Document::open(path, choice)->lineCount(), 0u) << c.name;
                continue;
            }
            try {
                Document::open(path, choice);
                ADD_FAILURE() << "opened " << c.name;
            } catch (const DocumentError &error) {
                // The refusal has the same exception type as a file that cannot be opened, but its
                // own sentence, with the path first and without quotes.
                EXPECT_EQ(std::string(error.what()),
                    path.string() + " is compressed (" + c.kind
                        + "); Tarnelle cannot read compressed files yet.");
            }
        }
    }
}
