#include "document/Document.h"

#include "document/File.h"

#include <algorithm>
#include <cstring>

namespace tarnelle::document {

// Builds the line index from the file's blocks, in order. Line ends are found with memchr, which
// runs far faster than a byte loop over report-sized lines; the next CR and the next LF are
// remembered so each byte is looked at about once.
class Document::Indexer
{
public:
    // Indexes lines from `lineStart` on: the start of the file, or of the line a grown file
    // goes on with.
    explicit Indexer(Document &document, std::uint64_t lineStart = 0)
        : m_document(document)
        , m_lineStart(lineStart)
    { }

    void feed(const char *block, std::size_t size, std::uint64_t base)
    {
        std::size_t pos = 0;
        if (m_pendingCr) {
            // The previous block ended in a CR: it and this block's LF are one line end.
            m_pendingCr = false;
            if (size > 0 && block[0] == '\n') {
                endLine(base + 1, 2);
                pos = 1;
            } else {
                endLine(base, 1);
            }
        }
        const char *end = block + size;
        const char *nextCr = find(block + pos, end, '\r');
        const char *nextLf = find(block + pos, end, '\n');
        while (true) {
            const char *hit = std::min(nextCr, nextLf);
            if (hit == end)
                break;
            const std::uint64_t at = base + static_cast<std::uint64_t>(hit - block);
            if (hit == nextLf) {
                endLine(at + 1, 1);
                nextLf = find(hit + 1, end, '\n');
                continue;
            }
            if (hit + 1 == end) {
                m_pendingCr = true;
                break;
            }
            if (hit[1] == '\n') {
                endLine(at + 2, 2);
                nextLf = find(hit + 2, end, '\n');
                nextCr = find(hit + 2, end, '\r');
            } else {
                endLine(at + 1, 1);
                nextCr = find(hit + 1, end, '\r');
            }
        }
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

std::shared_ptr<Document> Document::open(const std::filesystem::path &path,
    const FormatChoice &choice, const LoadProgress &progress, std::size_t blockSize)
{
    blockSize = std::max<std::size_t>(blockSize, 1);
    std::shared_ptr<Document> document(new Document(std::make_unique<File>(path)));
    const File &file = *document->m_file;
    const FileStamp opened = file.stamp();
    document->m_fileSize = opened.size;
    document->m_modifiedNs = opened.modifiedNs;

    file.adviseSequential();
    const std::size_t bufferSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(opened.size, 1)));
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    Indexer indexer(*document);
    Utf8Validator utf8;
    std::uint64_t done = 0;
    if (progress)
        progress(0, opened.size);
    while (done < opened.size) {
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, opened.size - done));
        const std::size_t got = file.readAt(done, buffer.get(), want);
        if (got < want)
            throw FileChangedError(path); // truncated while being read
        indexer.feed(buffer.get(), got, done);
        utf8.feed(std::string_view(buffer.get(), got));
        if (done == 0 && got < opened.size)
            document->reserveFor(static_cast<double>(opened.size) / got);
        done += got;
        if (progress)
            progress(done, opened.size);
    }
    indexer.finish(opened.size);
    document->m_encoding
        = choice.encoding.value_or(utf8.finish() ? Encoding::Utf8 : Encoding::Windows1252);
    document->m_format.encoding = document->m_encoding;
    document->m_ascii = utf8.allAscii();
    // Trimming copies the array, so only when the reserve guessed far too high.
    if (document->m_spans.capacity() > document->m_spans.size() + document->m_spans.size() / 4) {
        document->m_anchors.shrink_to_fit();
        document->m_spans.shrink_to_fit();
    }
    document->m_longSpans.shrink_to_fit();
    document->takeSamples();
    return document;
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
        if (last != '\n') {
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

std::uint64_t Document::lineSpan(std::size_t index) const
{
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
    if (end.ends_with("\r\n"))
        return 2;
    return !end.empty() && (end.back() == '\n' || end.back() == '\r') ? 1 : 0;
}

std::uint64_t Document::lineBytes(std::size_t index) const
{
    if (index >= m_lineCount)
        return 0;
    const std::lock_guard lock(m_mutex);
    checkUnchanged();
    const std::uint64_t start = lineStart(index);
    const std::uint64_t span = lineSpan(index);
    return span - lineEndBytes(start, span);
}

std::string Document::lineBytesAt(std::size_t index, std::uint64_t offset, std::size_t size) const
{
    if (index >= m_lineCount)
        return {};
    const std::lock_guard lock(m_mutex);
    checkUnchanged();
    const std::uint64_t start = lineStart(index);
    const std::uint64_t span = lineSpan(index);
    const std::uint64_t length = span - lineEndBytes(start, span);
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

std::size_t Document::lineAtOffset(std::uint64_t offset) const
{
    if (m_lineCount == 0)
        return 0;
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
    const std::uint64_t start = lineStart(index);
    const std::uint64_t span = lineSpan(index);
    // kReadLimit characters take at most four bytes each; two more for a CR LF.
    const std::size_t mostBytes = kReadLimit * 4 + 2;
    const bool whole = span <= mostBytes;
    const std::size_t size = whole ? static_cast<std::size_t>(span) : mostBytes;
    std::string_view bytes(bytesAt(start, size), size);
    if (whole) {
        // Text never holds a CR or LF other than the line end, so the end is what trails.
        if (!bytes.empty() && bytes.back() == '\n')
            bytes.remove_suffix(1);
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.remove_suffix(1);
    }
    return std::string(bytes.substr(0, prefixBytesForChars(bytes, kReadLimit, m_encoding)));
}

} // namespace tarnelle::document
