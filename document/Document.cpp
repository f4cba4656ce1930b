#include "document/Document.h"

#include "document/Detect.h"
#include "document/File.h"
#include "document/LineEnds.h"
#include "document/RecordDescriptors.h"

#include <algorithm>
#include <cstring>

namespace tarnelle::document {

// Builds the line index from the file's blocks, in order. Line ends are found with memchr, which
// runs far faster than a byte loop over report-sized lines; the next CR and the next LF are
// remembered so each byte is looked at about once. EBCDIC text has a second line feed, NL, which
// is looked for the same way.
class Document::Indexer
{
public:
    // Indexes lines from `lineStart` on: the start of the file, or of the line a grown file
    // goes on with.
    explicit Indexer(Document &document, std::uint64_t lineStart = 0)
        : m_document(document)
        , m_lineStart(lineStart)
        , m_ebcdic(isEbcdic(document.m_encoding))
    { }

    void feed(const char *block, std::size_t size, std::uint64_t base)
    {
        if (m_ebcdic)
            feedBytes<true>(block, size, base);
        else
            feedBytes<false>(block, size, base);
    }

    void finish(std::uint64_t fileSize)
    {
        if (m_pendingCr)
            endLine(fileSize, 1);
        m_pendingCr = false;
        // The last line has no line end; an empty one is not a line at all.
        if (m_lineStart < fileSize)
            endLine(fileSize, 0);
    }

private:
    template <bool Ebcdic> static bool isFeed(char byte)
    {
        if constexpr (Ebcdic)
            return isEbcdicFeed(byte);
        else
            return byte == '\n';
    }

    template <bool Ebcdic> void feedBytes(const char *block, std::size_t size, std::uint64_t base)
    {
        constexpr char cr = Ebcdic ? kEbcdicCr : '\r';
        constexpr char lf = Ebcdic ? kEbcdicLf : '\n';
        std::size_t pos = 0;
        if (m_pendingCr) {
            // The previous block ended in a CR: it and this block's LF are one line end.
            m_pendingCr = false;
            if (size > 0 && isFeed<Ebcdic>(block[0])) {
                endLine(base + 1, 2);
                pos = 1;
            } else {
                endLine(base, 1);
            }
        }
        const char *end = block + size;
        const char *nextCr = find(block + pos, end, cr);
        const char *nextLf = find(block + pos, end, lf);
        const char *nextNl = Ebcdic ? find(block + pos, end, kEbcdicNl) : end;
        while (true) {
            const char *feedHit = Ebcdic ? std::min(nextLf, nextNl) : nextLf;
            const char *hit = std::min(nextCr, feedHit);
            if (hit == end)
                break;
            const std::uint64_t at = base + static_cast<std::uint64_t>(hit - block);
            if (hit == feedHit) {
                endLine(at + 1, 1);
                if (Ebcdic && hit == nextNl)
                    nextNl = find(hit + 1, end, kEbcdicNl);
                else
                    nextLf = find(hit + 1, end, lf);
                continue;
            }
            if (hit + 1 == end) {
                m_pendingCr = true;
                break;
            }
            if (isFeed<Ebcdic>(hit[1])) {
                endLine(at + 2, 2);
                if (Ebcdic && hit[1] == kEbcdicNl)
                    nextNl = find(hit + 2, end, kEbcdicNl);
                else
                    nextLf = find(hit + 2, end, lf);
                nextCr = find(hit + 2, end, cr);
            } else {
                endLine(at + 1, 1);
                nextCr = find(hit + 1, end, cr);
            }
        }
    }

    static const char *find(const char *from, const char *end, char byte)
    {
        if (from >= end)
            return end;
        const void *hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    }

    // The current line ends just before `next`; its line end is `endBytes` long.
    void endLine(std::uint64_t next, unsigned endBytes)
    {
        Document &d = m_document;
        const std::uint64_t span = next - m_lineStart;
        if (d.m_lineCount % kAnchorEvery == 0)
            d.m_anchors.push_back(m_lineStart);
        if (span >= kLongSpan) {
            d.m_spans.push_back(kLongSpan);
            d.m_longSpans.emplace_back(d.m_lineCount, span);
        } else {
            d.m_spans.push_back(static_cast<std::uint16_t>(span));
        }
        d.m_longestLineBytes = std::max(d.m_longestLineBytes, span - endBytes);
        ++d.m_lineCount;
        m_lineStart = next;
    }

    Document &m_document;
    std::uint64_t m_lineStart = 0;
    bool m_pendingCr = false;
    bool m_ebcdic = false;
};

Document::Document(std::unique_ptr<File> file)
    : m_file(std::move(file))
{ }

Document::~Document() = default;

std::shared_ptr<Document> Document::open(
    const std::filesystem::path &path, const LoadProgress &progress, std::size_t blockSize)
{
    return open(path, FormatChoice {}, progress, blockSize);
}

// Builds the index of variable records in one pass over the file's blocks: only the descriptors
// are looked at, and each record goes into the same anchors and spans as a line, its descriptors
// counted in its span so record starts stay a sum of spans. From a descriptor that breaks the
// chain on, the rest of the file becomes rows of kRawRowBytes.
class Document::RecordIndexer
{
public:
    RecordIndexer(Document &document, VariableLayout layout)
        : m_document(document)
        , m_layout(layout)
    { }

    void feed(const char *block, std::size_t size, std::uint64_t base)
    {
        const std::uint64_t end = base + size;
        while (!m_broken && m_next < end) {
            while (m_have < 4 && m_next + m_have < end) {
                m_descriptor[m_have] = static_cast<unsigned char>(block[m_next + m_have - base]);
                ++m_have;
            }
            if (m_have < 4)
                return; // the descriptor goes on in the next block
            m_have = 0;
            take(readDescriptor(m_descriptor.data(), m_layout));
        }
    }

    void finish()
    {
        const std::uint64_t fileSize = m_document.m_fileSize;
        if (!m_broken && m_next < fileSize)
            breakAt(describe("record") + " is cut off by the end of the file.");
        if (!m_broken)
            return;
        for (std::uint64_t at = m_stretch; at < fileSize; at += kRawRowBytes)
            add(std::min<std::uint64_t>(kRawRowBytes, fileSize - at), 0);
    }

private:
    void take(Descriptor d)
    {
        const std::uint64_t fileSize = m_document.m_fileSize;
        const bool isBlock = m_layout == VariableLayout::Blocked && m_next == m_blockEnd;
        const char *what = isBlock ? "block" : "record";
        if (d.rest != 0) {
            breakAt(describe(what)
                + (m_layout == VariableLayout::Swapped
                        ? " has non-zero bytes 1-2."
                        : " has non-zero bytes 3-4 (a spanned record segment, not supported)."));
            return;
        }
        if (d.length < 4) {
            breakAt(
                describe(what) + " gives a length of " + std::to_string(d.length) + ", under 4.");
            return;
        }
        if (!isBlock && d.length > RecordFormat::kMaxRecordLength) {
            breakAt(describe(what) + " gives a length of " + std::to_string(d.length)
                + ", over 32760.");
            return;
        }
        if (m_next + d.length > fileSize) {
            breakAt(describe(what) + " gives a length of " + std::to_string(d.length)
                + ", past the end of the file.");
            return;
        }
        if (isBlock) {
            m_blockEnd = m_next + d.length;
            m_next += 4;
            return;
        }
        if (m_layout == VariableLayout::Blocked && m_next + d.length > m_blockEnd) {
            breakAt(describe(what) + " gives a length of " + std::to_string(d.length)
                + ", past the end of its block.");
            return;
        }
        const std::uint64_t head = m_next + 4 - m_stretch;
        m_next += d.length;
        add(m_next - m_stretch, head);
        m_document.m_longestLineBytes
            = std::max<std::uint64_t>(m_document.m_longestLineBytes, d.length - 4);
    }

    std::string describe(const char *what) const
    {
        return "\"" + displayName(m_document.path()) + "\": the " + what + " descriptor at offset "
            + std::to_string(m_next);
    }

    void breakAt(std::string problem)
    {
        m_broken = true;
        m_document.m_rawFrom = m_document.m_lineCount;
        m_document.m_problem = std::move(problem);
        m_document.m_longestLineBytes
            = std::max<std::uint64_t>(m_document.m_longestLineBytes, kRawRowBytes);
    }

    // A record, or a raw row, of `span` bytes from m_stretch, its text after `head` bytes.
    void add(std::uint64_t span, std::uint64_t head)
    {
        Document &d = m_document;
        if (d.m_lineCount % kAnchorEvery == 0)
            d.m_anchors.push_back(m_stretch);
        if (span >= kLongSpan) {
            d.m_spans.push_back(kLongSpan);
            d.m_longSpans.emplace_back(d.m_lineCount, span);
        } else {
            d.m_spans.push_back(static_cast<std::uint16_t>(span));
        }
        if (head != 4 && !m_broken)
            d.m_heads.emplace_back(d.m_lineCount, static_cast<std::uint32_t>(head));
        ++d.m_lineCount;
        m_stretch += span;
    }

    Document &m_document;
    VariableLayout m_layout;
    std::uint64_t m_next = 0; // where the next descriptor starts
    std::uint64_t m_stretch = 0; // where the next record's stretch starts
    std::uint64_t m_blockEnd = 0;
    std::array<unsigned char, 4> m_descriptor {};
    std::size_t m_have = 0;
    bool m_broken = false;
};

std::shared_ptr<Document> Document::open(const std::filesystem::path &path,
    const FormatChoice &choice, const LoadProgress &progress, std::size_t blockSize)
{
    blockSize = std::max<std::size_t>(blockSize, 1);
    std::shared_ptr<Document> document(new Document(std::make_unique<File>(path)));
    Document &d = *document;
    const File &file = *d.m_file;
    const FileStamp opened = file.stamp();
    d.m_fileSize = opened.size;
    d.m_modifiedNs = opened.modifiedNs;

    std::string head(
        static_cast<std::size_t>(std::min<std::uint64_t>(kDetectSampleBytes, opened.size)), '\0');
    if (file.readAt(0, head.data(), head.size()) < head.size())
        throw FileChangedError(path);
    std::string tail;
    const std::uint64_t tailFrom
        = opened.size - std::min<std::uint64_t>(kDetectSampleBytes, opened.size);
    if (tailFrom < head.size()) {
        tail = head.substr(static_cast<std::size_t>(tailFrom));
    } else {
        tail.resize(static_cast<std::size_t>(opened.size - tailFrom));
        if (file.readAt(tailFrom, tail.data(), tail.size()) < tail.size())
            throw FileChangedError(path);
    }
    // Read as text, a compressed file is pages of noise: refused until it can be unpacked.
    if (const std::string_view compression = compressionOf(head); !compression.empty())
        throw DocumentError(displayName(path) + " is compressed (" + std::string(compression)
            + "); Tarnelle cannot read compressed files yet.");
    const Detection found = detectFormat(head, tail, opened.size, choice);
    DocumentFormat format = found.format;
    if (choice.encoding)
        format.encoding = *choice.encoding;
    if (choice.records)
        format.records = *choice.records;
    if (format.records.kind == RecordFormat::Kind::Fixed)
        format.records.length
            = std::clamp<std::uint32_t>(format.records.length, 1, RecordFormat::kMaxRecordLength);
    if (!found.problem.empty())
        d.m_problem = "\"" + displayName(path) + "\": " + found.problem;
    d.m_format = format;
    d.m_choice = choice;
    d.m_asaCodesAsText = found.asaCodesAsText;

    // A file in a text encoding is UTF-8 only if all of it is, unless the user said which.
    const bool decide = !choice.encoding && !isEbcdic(format.encoding);
    d.m_encoding = decide ? Encoding::Utf8 : format.encoding;
    Utf8Validator utf8;
    file.adviseSequential();
    switch (format.records.kind) {
    case RecordFormat::Kind::Lines:
        d.indexLines(blockSize, progress, isEbcdic(d.m_encoding) ? nullptr : &utf8);
        d.m_ascii = utf8.allAscii();
        break;
    case RecordFormat::Kind::Fixed:
        d.indexFixed(blockSize, progress, decide ? &utf8 : nullptr);
        d.m_ascii = decide && utf8.allAscii();
        break;
    case RecordFormat::Kind::Variable:
        d.indexVariable(blockSize, progress);
        d.m_ascii = false;
        break;
    }
    if (decide)
        d.m_encoding = utf8.finish() ? Encoding::Utf8 : Encoding::Windows1252;
    d.m_format.encoding = d.m_encoding;
    // Trimming copies the array, so only when the reserve guessed far too high.
    if (d.m_spans.capacity() > d.m_spans.size() + d.m_spans.size() / 4) {
        d.m_anchors.shrink_to_fit();
        d.m_spans.shrink_to_fit();
    }
    d.m_longSpans.shrink_to_fit();
    d.m_heads.shrink_to_fit();
    d.takeSamples();
    return document;
}

// Reads the whole file once, in order, handing each block to `feed`.
template <typename Feed>
void Document::readThrough(std::size_t blockSize, const LoadProgress &progress, Feed &&feed)
{
    const std::uint64_t size = m_fileSize;
    const std::size_t bufferSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(size, 1)));
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    std::uint64_t done = 0;
    if (progress)
        progress(0, size);
    while (done < size) {
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, size - done));
        const std::size_t got = m_file->readAt(done, buffer.get(), want);
        if (got < want)
            throw FileChangedError(m_file->path()); // truncated while being read
        feed(buffer.get(), got, done);
        if (done == 0 && got < size && m_fixedLength == 0)
            reserveFor(static_cast<double>(size) / got);
        done += got;
        if (progress)
            progress(done, size);
    }
}

void Document::indexLines(std::size_t blockSize, const LoadProgress &progress, Utf8Validator *utf8)
{
    Indexer indexer(*this);
    readThrough(blockSize, progress, [&](const char *block, std::size_t size, std::uint64_t base) {
        indexer.feed(block, size, base);
        if (utf8)
            utf8->feed(std::string_view(block, size));
    });
    indexer.finish(m_fileSize);
}

void Document::indexFixed(std::size_t blockSize, const LoadProgress &progress, Utf8Validator *utf8)
{
    const std::uint64_t length = m_format.records.length;
    m_fixedLength = length;
    m_lineCount = static_cast<std::size_t>((m_fileSize + length - 1) / length);
    m_longestLineBytes = std::min(length, m_fileSize);
    const std::uint64_t whole = m_fileSize / length;
    if (whole < m_lineCount) {
        m_rawFrom = static_cast<std::size_t>(whole);
        if (m_problem.empty())
            m_problem = "\"" + displayName(m_file->path()) + "\": the last record, at offset "
                + std::to_string(whole * length) + ", is "
                + std::to_string(m_fileSize - whole * length) + " bytes long, short of "
                + std::to_string(length) + ".";
    }
    if (utf8) {
        readThrough(blockSize, progress, [&](const char *block, std::size_t size, std::uint64_t) {
            utf8->feed(std::string_view(block, size));
        });
    } else if (progress) {
        progress(0, m_fileSize);
        progress(m_fileSize, m_fileSize);
    }
}

void Document::indexVariable(std::size_t blockSize, const LoadProgress &progress)
{
    RecordIndexer indexer(*this, m_format.variable);
    readThrough(blockSize, progress, [&](const char *block, std::size_t size, std::uint64_t base) {
        indexer.feed(block, size, base);
    });
    indexer.finish();
}

void Document::takeSamples()
{
    const std::size_t head
        = static_cast<std::size_t>(std::min<std::uint64_t>(kSampleBytes, m_fileSize));
    m_headSample.resize(head);
    m_headSample.resize(m_file->readAt(0, m_headSample.data(), head));
    const std::uint64_t tailFrom = m_fileSize - std::min<std::uint64_t>(kSampleBytes, m_fileSize);
    m_tailSample.resize(static_cast<std::size_t>(m_fileSize - tailFrom));
    m_tailSample.resize(m_file->readAt(tailFrom, m_tailSample.data(), m_tailSample.size()));
}

bool Document::samplesStillMatch() const
{
    std::string now(m_headSample.size(), '\0');
    if (m_file->readAt(0, now.data(), now.size()) != now.size() || now != m_headSample)
        return false;
    now.assign(m_tailSample.size(), '\0');
    const std::uint64_t tailFrom = m_fileSize - m_tailSample.size();
    return m_file->readAt(tailFrom, now.data(), now.size()) == now.size() && now == m_tailSample;
}

bool Document::appendedIsValidUtf8(std::uint64_t from, std::uint64_t to, bool &ascii) const
{
    Utf8Validator utf8;
    std::string block;
    for (std::uint64_t at = from; at < to;) {
        block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCacheSlotSize, to - at)));
        const std::size_t got = m_file->readAt(at, block.data(), block.size());
        if (got < block.size())
            return false;
        utf8.feed(block);
        if (!utf8.stillValid())
            return false;
        at += got;
    }
    ascii = utf8.allAscii();
    return utf8.finish();
}

// Takes the last line out of the index: a grown file may go on with it.
void Document::dropLastLine()
{
    --m_lineCount;
    if (m_spans.back() == kLongSpan)
        m_longSpans.pop_back();
    m_spans.pop_back();
    if (m_lineCount % kAnchorEvery == 0)
        m_anchors.pop_back();
}

void Document::indexAppended(std::uint64_t newSize)
{
    std::uint64_t from = m_fileSize;
    if (m_lineCount > 0) {
        // A last line without a line end goes on; one that ended in a CR may end in CR LF now.
        char last = '\n';
        m_file->readAt(m_fileSize - 1, &last, 1);
        const bool crFirst = last == (isEbcdic(m_encoding) ? kEbcdicCr : '\r');
        if (crFirst || !isLineEnd(last)) {
            from = lineStart(m_lineCount - 1);
            dropLastLine();
        }
    }
    Indexer indexer(*this, from);
    std::string block;
    for (std::uint64_t at = from; at < newSize;) {
        block.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(kCacheSlotSize, newSize - at)));
        const std::size_t got = m_file->readAt(at, block.data(), block.size());
        if (got < block.size())
            throw FileChangedError(m_file->path());
        indexer.feed(block.data(), got, at);
        at += got;
    }
    indexer.finish(newSize);
}

Document::DiskChange Document::refresh()
{
    const std::lock_guard lock(m_mutex);
    const FileStamp now = m_file->stamp();
    if (!m_file->stillAtPath())
        return DiskChange::Other;
    if (now.size == m_fileSize && now.modifiedNs == m_modifiedNs)
        return DiskChange::None;
    // Records are read again whole: what was the short last one may now be complete.
    if (m_format.records.kind != RecordFormat::Kind::Lines)
        return DiskChange::Other;
    if (now.size <= m_fileSize || !samplesStillMatch())
        return DiskChange::Other;
    // A UTF-8 document must stay valid UTF-8, or every line would be shown otherwise.
    bool ascii = false;
    if (m_encoding == Encoding::Utf8 && !appendedIsValidUtf8(m_fileSize, now.size, ascii))
        return DiskChange::Other;
    m_ascii = m_ascii && ascii;
    for (CacheSlot &slot : m_cache)
        slot.size = 0; // a stretch read at the old end holds too little
    ++m_generation;
    // Should the indexing fail half-way, no stamp matches this one: every read then fails.
    m_modifiedNs = -1;
    indexAppended(now.size);
    m_fileSize = now.size;
    m_modifiedNs = now.modifiedNs;
    takeSamples();
    return DiskChange::Grew;
}

std::uint64_t Document::generation() const
{
    const std::lock_guard lock(m_mutex);
    return m_generation;
}

// Grows the index at once to what a file `scale` times the first block would need, plus a
// little: the doubling of a growing vector would otherwise, at its last step, hold the old and
// the new array together, half as much memory again as the whole index.
void Document::reserveFor(double scale)
{
    const auto lines = static_cast<std::size_t>(static_cast<double>(m_lineCount) * scale * 1.05);
    m_spans.reserve(lines + 64);
    m_anchors.reserve(lines / kAnchorEvery + 2);
}

const std::filesystem::path &Document::path() const
{
    return m_file->path();
}

bool Document::isLineEnd(char byte) const
{
    if (isEbcdic(m_encoding))
        return isEbcdicLineEnd(byte);
    return byte == '\r' || byte == '\n';
}

std::uint64_t Document::lineSpan(std::size_t index) const
{
    if (m_fixedLength != 0)
        return std::min(m_fixedLength, m_fileSize - index * m_fixedLength);
    const std::uint16_t span = m_spans[index];
    if (span != kLongSpan)
        return span;
    const auto it = std::lower_bound(m_longSpans.begin(), m_longSpans.end(), index,
        [](const std::pair<std::size_t, std::uint64_t> &entry, std::size_t i) {
            return entry.first < i;
        });
    return it->second;
}

std::uint64_t Document::lineStart(std::size_t index) const
{
    if (m_fixedLength != 0)
        return index * m_fixedLength;
    const std::size_t anchor = index / kAnchorEvery;
    std::uint64_t start = m_anchors[anchor];
    for (std::size_t i = anchor * kAnchorEvery; i < index; ++i)
        start += lineSpan(i);
    return start;
}

std::uint64_t Document::bytesOfLines(std::size_t first, std::size_t last) const
{
    if (first > last || last >= m_lineCount)
        return 0;
    return lineStart(last) + lineSpan(last) - lineStart(first);
}

std::size_t Document::indexBytes() const
{
    return m_anchors.capacity() * sizeof(m_anchors[0]) + m_spans.capacity() * sizeof(m_spans[0])
        + m_longSpans.capacity() * sizeof(m_longSpans[0]);
}

void Document::checkUnchanged() const
{
    const FileStamp now = m_file->stamp();
    if (now.size != m_fileSize || now.modifiedNs != m_modifiedNs)
        throw FileChangedError(m_file->path());
}

const char *Document::bytesAt(std::uint64_t offset, std::size_t size) const
{
    CacheSlot *oldest = &m_cache[0];
    for (CacheSlot &slot : m_cache) {
        if (slot.data && offset >= slot.offset && offset + size <= slot.offset + slot.size) {
            slot.lastUse = ++m_useCounter;
            return slot.data.get() + (offset - slot.offset);
        }
        if (slot.lastUse < oldest->lastUse)
            oldest = &slot;
    }
    // Start the stretch a little before the line, so scrolling back up also finds its lines.
    std::uint64_t from = offset > kCacheSlotSize / 4 ? offset - kCacheSlotSize / 4 : 0;
    from &= ~std::uint64_t(4095);
    if (offset + size > from + kCacheSlotSize)
        from = offset;
    // What is read from disk now must be the file that was indexed.
    checkUnchanged();
    if (!oldest->data)
        oldest->data.reset(new char[kCacheSlotSize]);
    oldest->size = 0; // stays unusable if the read throws
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(kCacheSlotSize, m_fileSize - std::min(from, m_fileSize)));
    const std::size_t got = m_file->readAt(from, oldest->data.get(), want);
    if (offset + size > from + got)
        throw FileChangedError(m_file->path()); // shorter than when it was indexed
    oldest->offset = from;
    oldest->size = got;
    oldest->lastUse = ++m_useCounter;
    return oldest->data.get() + (offset - from);
}

std::uint64_t Document::lineEndBytes(std::uint64_t start, std::uint64_t span) const
{
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(span, 2));
    const std::string_view end(bytesAt(start + span - tail, tail), tail);
    if (end.empty() || !isLineEnd(end.back()))
        return 0;
    // The only two-byte line end is a CR and a line feed; a CR alone is a one-byte line end.
    const char cr = isEbcdic(m_encoding) ? kEbcdicCr : '\r';
    return end.size() == 2 && end.front() == cr && end.back() != cr ? 2 : 1;
}

// Bytes before a record's text: its RDW, and a BDW before the first record of a block.
std::uint64_t Document::recordHead(std::size_t index) const
{
    if (m_format.records.kind != RecordFormat::Kind::Variable || index >= m_rawFrom)
        return 0;
    const auto it = std::lower_bound(m_heads.begin(), m_heads.end(), index,
        [](const std::pair<std::size_t, std::uint32_t> &entry, std::size_t i) {
            return entry.first < i;
        });
    return it != m_heads.end() && it->first == index ? it->second : 4;
}

// The length of line `index`'s text, its stretch being `span` bytes from `start`.
std::uint64_t Document::dataBytes(std::size_t index, std::uint64_t start, std::uint64_t span) const
{
    if (index >= m_rawFrom)
        return span;
    switch (m_format.records.kind) {
    case RecordFormat::Kind::Lines:
        break;
    case RecordFormat::Kind::Fixed: {
        const char blank = isEbcdic(m_encoding) ? '\x40' : ' ';
        const char *record = bytesAt(start, static_cast<std::size_t>(span));
        std::uint64_t length = span;
        while (length > 0 && record[length - 1] == blank)
            --length;
        return length;
    }
    case RecordFormat::Kind::Variable: {
        // Its RDW says; the stretch may end in empty blocks.
        const std::uint64_t head = recordHead(index);
        const auto *rdw = reinterpret_cast<const unsigned char *>(bytesAt(start + head - 4, 4));
        return readDescriptor(rdw, m_format.variable).length - 4;
    }
    }
    return span - lineEndBytes(start, span);
}

std::uint64_t Document::lineBytes(std::size_t index) const
{
    if (index >= m_lineCount)
        return 0;
    const std::lock_guard lock(m_mutex);
    checkUnchanged();
    const std::uint64_t start = lineStart(index);
    return dataBytes(index, start, lineSpan(index));
}

std::string Document::lineBytesAt(std::size_t index, std::uint64_t offset, std::size_t size) const
{
    if (index >= m_lineCount)
        return {};
    const std::lock_guard lock(m_mutex);
    checkUnchanged();
    const std::uint64_t stretch = lineStart(index);
    const std::uint64_t length = dataBytes(index, stretch, lineSpan(index));
    const std::uint64_t start = stretch + recordHead(index);
    if (offset >= length)
        return {};
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - offset));
    if (want <= kCacheSlotSize)
        return std::string(bytesAt(start + offset, want), want);
    std::string bytes(want, '\0');
    if (m_file->readAt(start + offset, bytes.data(), want) < want)
        throw FileChangedError(m_file->path());
    return bytes;
}

std::uint64_t Document::lineOffset(std::size_t index) const
{
    return index < m_lineCount ? lineStart(index) : m_fileSize;
}

std::uint64_t Document::lineDataOffset(std::size_t index) const
{
    return index < m_lineCount ? lineStart(index) + recordHead(index) : m_fileSize;
}

std::size_t Document::lineAtOffset(std::uint64_t offset) const
{
    if (m_lineCount == 0)
        return 0;
    if (m_fixedLength != 0)
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(offset / m_fixedLength, m_lineCount - 1));
    // The last anchor at or before the offset, then line by line from there.
    const auto anchor = std::upper_bound(m_anchors.begin(), m_anchors.end(), offset);
    std::size_t index = static_cast<std::size_t>(anchor - m_anchors.begin());
    index = index > 0 ? (index - 1) * kAnchorEvery : 0;
    std::uint64_t start = m_anchors[index / kAnchorEvery];
    while (index + 1 < m_lineCount) {
        const std::uint64_t next = start + lineSpan(index);
        if (next > offset)
            break;
        start = next;
        ++index;
    }
    return index;
}

std::size_t Document::readBytes(std::uint64_t offset, char *buffer, std::size_t size) const
{
    const std::lock_guard lock(m_mutex);
    checkUnchanged();
    if (offset >= m_fileSize)
        return 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_fileSize - offset));
    const std::size_t got = m_file->readAt(offset, buffer, want);
    if (got < want)
        throw FileChangedError(m_file->path());
    return got;
}

std::string Document::line(std::size_t index, DiskCheck check) const
{
    if (index >= m_lineCount)
        return {};
    const std::lock_guard lock(m_mutex);
    if (check == DiskCheck::EveryRead)
        checkUnchanged();
    std::uint64_t start = lineStart(index);
    const std::uint64_t span = lineSpan(index);
    // kReadLimit characters take at most four bytes each; two more for a CR LF.
    const std::size_t mostBytes = kReadLimit * 4 + 2;
    if (m_format.records.kind != RecordFormat::Kind::Lines) {
        const std::uint64_t length = dataBytes(index, start, span);
        start += recordHead(index);
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, mostBytes));
        const std::string_view bytes(bytesAt(start, size), size);
        return std::string(bytes.substr(0, prefixBytesForChars(bytes, kReadLimit, m_encoding)));
    }
    const bool whole = span <= mostBytes;
    const std::size_t size = whole ? static_cast<std::size_t>(span) : mostBytes;
    std::string_view bytes(bytesAt(start, size), size);
    if (whole) {
        // Text never holds a CR or LF other than the line end, so the end is what trails.
        const bool ebcdic = isEbcdic(m_encoding);
        if (!bytes.empty() && (ebcdic ? isEbcdicFeed(bytes.back()) : bytes.back() == '\n'))
            bytes.remove_suffix(1);
        if (!bytes.empty() && bytes.back() == (ebcdic ? kEbcdicCr : '\r'))
            bytes.remove_suffix(1);
    }
    return std::string(bytes.substr(0, prefixBytesForChars(bytes, kReadLimit, m_encoding)));
}

} // namespace tarnelle::document
