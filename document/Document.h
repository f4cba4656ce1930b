#pragma once

#include "document/DocumentError.h"
#include "document/Encoding.h"
#include "document/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnelle::document {

class File;

// Called during opening, about once per block read, with the bytes indexed so far.
using LoadProgress = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

// An opened text file as a list of lines. Opening reads the file once, from start to end, to
// find where its lines start and which encoding it is in; the text itself stays on disk and is
// read back line by line when asked for.
//
// Lines: a carriage return followed by a line feed, a lone line feed and a lone carriage return
// each end a line. An empty last line is not counted, so a file that ends with a line end has
// as many lines as line ends and an empty file has none. A line read yields at most its first
// kReadLimit characters. Bytes are never changed: NULs and other controls are ordinary text.
//
// The file stays open. A file renamed over or deleted by another program still reads as it was;
// a file changed in place makes every later read throw FileChangedError until refresh() has
// taken the change in.
//
// Reads are serialised internally, but the document is meant for the user-interface thread.
class Document
{
public:
    static constexpr std::size_t kReadLimit = 4096;
    static constexpr std::size_t kDefaultBlockSize = std::size_t(4) << 20;

    // Throws DocumentError (naming the file and the reason) when the file cannot be opened or
    // read. `blockSize` is how much is read at a time while indexing.
    static std::shared_ptr<Document> open(const std::filesystem::path &path,
        const LoadProgress &progress = {}, std::size_t blockSize = kDefaultBlockSize);

    // Opens the file as `choice` says, and finds out from the file what it leaves open.
    static std::shared_ptr<Document> open(const std::filesystem::path &path,
        const FormatChoice &choice, const LoadProgress &progress = {},
        std::size_t blockSize = kDefaultBlockSize);

    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    std::size_t lineCount() const { return m_lineCount; }

    // When a read asks the file system whether the file changed. EveryRead asks on every call.
    // WhenReadFromDisk asks only when the bytes are not held in memory any more and must be read
    // again: cheaper for a reader that goes through every line, and still every line it gets
    // comes from the file as it was opened, or the read throws.
    enum class DiskCheck { EveryRead, WhenReadFromDisk };

    // Line `index` (< lineCount()) without its line end, cut to kReadLimit characters. Throws
    // FileChangedError when the file was changed in place since it was opened.
    std::string line(std::size_t index, DiskCheck check = DiskCheck::EveryRead) const;

    // The line's length in bytes, without its line end.
    std::uint64_t lineBytes(std::size_t index) const;

    // Up to `size` bytes of line `index` (without its line end) from byte `offset` on, however
    // long the line: the cost is that of the bytes read. Not cut at character boundaries.
    // Throws FileChangedError as line() does.
    std::string lineBytesAt(std::size_t index, std::uint64_t offset, std::size_t size) const;

    // True when every byte is one character: a single-byte code page, or a UTF-8 file that is
    // all ASCII. Character columns are then byte offsets.
    bool bytesAreCharacters() const { return isSingleByte(m_encoding) || m_ascii; }

    Encoding encoding() const { return m_encoding; }

    // What the file was read as: its code page, records and carriage control.
    const DocumentFormat &format() const { return m_format; }

    // What the document was opened with: opening the file again with it reads it the same way,
    // and finds out again only what the user left to the program.
    const FormatChoice &choice() const { return m_choice; }

    // Empty, or what the user must hear about a file that opened only in part or as a guess,
    // naming the file and the reason (a record chain broken at a given offset, a record length
    // not found). The document then holds what could be read.
    const std::string &problem() const { return m_problem; }

    // A text file whose column 1 holds ASA codes that only ASA carriage control acts on ("+",
    // skips to channels): with the basic control they print as text.
    bool asaCodesAsText() const { return m_asaCodesAsText; }
    const std::filesystem::path &path() const;
    std::uint64_t fileSize() const { return m_fileSize; }

    // The longest line's length in bytes, without its line end and not cut to the read limit:
    // an upper bound of its width in characters.
    std::uint64_t longestLineBytes() const { return m_longestLineBytes; }

    // Bytes the file spends on lines first..last inclusive, line ends included.
    std::uint64_t bytesOfLines(std::size_t first, std::size_t last) const;

    // Throws FileChangedError when the file was changed in place since it was opened. Every
    // line read does this first; a viewer showing lines it read earlier calls it when it paints.
    void checkUnchanged() const;

    // What refresh() found on disk.
    enum class DiskChange {
        None, // as it was
        Grew, // only grown: the new lines are indexed, and reads go on
        Other, // rewritten, truncated, or the name now belongs to another file: open it again
    };

    // Looks at the file on disk and takes in a file that only grew (a report still being
    // written, a log): its earlier bytes are taken as unchanged when a sample at its start and
    // at its old end still match. Anything else is Other, and the document is left as it was.
    // Throws DocumentError when the file can no longer be read.
    DiskChange refresh();

    // Counts the refreshes that took in new lines, so a reader that must see one unchanged file
    // from start to end (a print job) can tell that the document grew under it.
    std::uint64_t generation() const;

    // Memory the line index takes, for the curious.
    std::size_t indexBytes() const;

    // Where line `index` (< lineCount()) starts in the file, and the line a byte offset
    // (< fileSize()) falls in; a line end belongs to the line it ends, and a record's
    // descriptors (its RDW, and the BDW of a block it is the first of) to the record.
    std::uint64_t lineOffset(std::size_t index) const;
    std::size_t lineAtOffset(std::uint64_t offset) const;

    // Where the text of line `index` (< lineCount()) starts: after its record descriptors.
    std::uint64_t lineDataOffset(std::size_t index) const;

    // Reads raw bytes of the file, past the line cache and without a size limit: for work that
    // runs through the whole file once. Throws FileChangedError when the file was changed in
    // place, or is shorter than when it was opened.
    std::size_t readBytes(std::uint64_t offset, char *buffer, std::size_t size) const;

    // What the rest of a broken file is shown as, from the place it breaks.
    static constexpr std::size_t kRawRowBytes = 4096;

private:
    class Indexer;
    class RecordIndexer;
    explicit Document(std::unique_ptr<File> file);

    template <typename Feed>
    void readThrough(std::size_t blockSize, const LoadProgress &progress, Feed &&feed);
    void indexLines(std::size_t blockSize, const LoadProgress &progress, Utf8Validator *utf8);
    void indexFixed(std::size_t blockSize, const LoadProgress &progress, Utf8Validator *utf8);
    void indexVariable(std::size_t blockSize, const LoadProgress &progress);
    bool isLineEnd(char byte) const;
    std::uint64_t recordHead(std::size_t index) const;
    std::uint64_t dataBytes(std::size_t index, std::uint64_t start, std::uint64_t span) const;

    void reserveFor(double scale);
    void takeSamples();
    bool samplesStillMatch() const;
    bool appendedIsValidUtf8(std::uint64_t from, std::uint64_t to, bool &ascii) const;
    std::uint64_t lineEndBytes(std::uint64_t start, std::uint64_t span) const;
    void indexAppended(std::uint64_t newSize);
    void dropLastLine();
    std::uint64_t lineStart(std::size_t index) const;
    std::uint64_t lineSpan(std::size_t index) const;
    const char *bytesAt(std::uint64_t offset, std::size_t size) const;

    std::unique_ptr<File> m_file;
    std::uint64_t m_fileSize = 0;
    std::int64_t m_modifiedNs = 0;
    Encoding m_encoding = Encoding::Utf8;
    DocumentFormat m_format;
    FormatChoice m_choice;
    std::string m_problem;
    bool m_asaCodesAsText = false;
    bool m_ascii = true;
    std::size_t m_lineCount = 0;
    std::uint64_t m_longestLineBytes = 0;
    std::uint64_t m_generation = 0;

    // Records of a fixed length are found by multiplying: no index. Zero for other formats.
    std::uint64_t m_fixedLength = 0;
    // The first line shown as raw bytes, past a broken record chain or a short fixed record.
    std::size_t m_rawFrom = std::numeric_limits<std::size_t>::max();
    // Variable records whose descriptors take other than the 4 bytes of an RDW (the first of a
    // block, after its BDW), in record order: few, one a block.
    std::vector<std::pair<std::size_t, std::uint32_t>> m_heads;

    // The first and the last bytes of the file as indexed, to tell a grown file from another.
    static constexpr std::size_t kSampleBytes = 4096;
    std::string m_headSample;
    std::string m_tailSample;

    // The line index: the offset of every 64th line's start, and each line's span (its bytes
    // with its line end) in 16 bits. Spans that do not fit are saturated and kept exactly in
    // m_longSpans, in line order. About 2.1 bytes a line; a line start is found by adding at
    // most 63 spans to its anchor.
    static constexpr std::size_t kAnchorEvery = 64;
    static constexpr std::uint16_t kLongSpan = 0xFFFF;
    std::vector<std::uint64_t> m_anchors;
    std::vector<std::uint16_t> m_spans;
    std::vector<std::pair<std::size_t, std::uint64_t>> m_longSpans;

    // A few recently read stretches of the file, so that neighbouring lines (a screenful, the
    // print job's run through the file) cost one read between them.
    struct CacheSlot
    {
        std::uint64_t offset = 0;
        std::size_t size = 0;
        std::uint64_t lastUse = 0;
        std::unique_ptr<char[]> data;
    };
    static constexpr std::size_t kCacheSlotSize = std::size_t { 256 } * 1024;
    mutable std::array<CacheSlot, 4> m_cache;
    mutable std::uint64_t m_useCounter = 0;
    mutable std::mutex m_mutex;
};

} // namespace tarnelle::document
