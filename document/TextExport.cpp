#include "document/TextExport.h"

#include "document/CarriageControl.h"
#include "document/Document.h"
#include "document/PageModeRecords.h"
#include "document/ReplacingFile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace tarnelle::document {

namespace {

// Pieces small enough to keep memory flat on a record of any length, large enough that a
// report's records are read in one piece each.
constexpr std::size_t kPiece = std::size_t(64) * 1024;
constexpr std::size_t kFlushAt = std::size_t(1) << 20;
constexpr std::size_t kProgressEvery = 4096; // records

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes at the end of `bytes` that begin a UTF-8 sequence the piece cut short: they are
// decoded with the next piece. Anything else (complete, or malformed) is decoded now.
std::size_t unfinishedUtf8Tail(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const std::size_t needs = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needs > back ? back : 0;
    }
    return 0;
}

// A record's text, decoded, with the line ends inside it made visible instead of splitting it.
void appendRecordText(std::string &out, std::string_view bytes, Encoding encoding)
{
    const std::size_t from = out.size();
    appendAsUtf8(out, bytes, encoding);
    const bool ebcdic = isEbcdic(encoding);
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i] == '\n' || out[i] == '\r') {
            out.replace(i, 1, kReplacement);
            i += kReplacement.size() - 1;
        } else if (ebcdic && out[i] == '\xC2' && i + 1 < out.size() && out[i + 1] == '\x85') {
            out.replace(i, 2, kReplacement);
            i += kReplacement.size() - 1;
        }
    }
}

} // namespace

std::vector<std::string> exportText(
    const Document &document, const std::filesystem::path &target, const ExportProgress &progress)
{
    std::error_code error;
    if (std::filesystem::equivalent(target, document.path(), error))
        throw ExportRefused(displayName(target) + " is the file being read.");

    const DocumentFormat &format = document.format();
    const Encoding encoding = format.encoding;
    const std::string blank = encodeAscii(" ", encoding);
    const bool machineCodes = format.control == CarriageControl::Machine;
    const std::size_t count = document.lineCount();

    ReplacingFile file(target);
    std::string out;
    out.reserve(kFlushAt + 4 * kPiece);
    std::string pending; // the start of a UTF-8 character cut by the last piece
    PageModeRecords pageMode;
    for (std::size_t record = 0; record < count; ++record) {
        if (progress && record % kProgressEvery == 0)
            progress(record, count);
        // A record the view's read gives whole costs one read, asking the disk only when it
        // reads from it; a longer one is read in pieces.
        std::string shortRecord = document.line(record, Document::DiskCheck::WhenReadFromDisk);
        // Page-mode data is no text: as on paper, it is left out, and said where.
        if (machineCodes && !shortRecord.empty()
            && static_cast<unsigned char>(shortRecord[0]) == kPageModeCode) {
            pageMode.add(record, document.lineOffset(record));
            continue;
        }
        if (shortRecord.size() < Document::kReadLimit) {
            if (machineCodes && !shortRecord.empty())
                shortRecord.replace(0, 1, blank);
            appendRecordText(out, shortRecord, encoding);
            out += '\n';
            if (out.size() >= kFlushAt) {
                file.write(out);
                out.clear();
            }
            continue;
        }
        const std::uint64_t size = document.lineBytes(record);
        for (std::uint64_t offset = 0; offset < size;) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(kPiece, size - offset));
            std::string bytes = document.lineBytesAt(record, offset, want);
            if (bytes.empty())
                break;
            if (offset == 0 && machineCodes)
                bytes.replace(0, 1, blank);
            offset += bytes.size();
            if (!pending.empty()) {
                bytes.insert(0, pending);
                pending.clear();
            }
            if (encoding == Encoding::Utf8 && offset < size) {
                const std::size_t tail = unfinishedUtf8Tail(bytes);
                pending.assign(bytes, bytes.size() - tail, tail);
                bytes.resize(bytes.size() - tail);
            }
            appendRecordText(out, bytes, encoding);
            if (out.size() >= kFlushAt) {
                file.write(out);
                out.clear();
                if (progress)
                    progress(record, count);
            }
        }
        out += '\n';
    }
    file.write(out);
    if (progress)
        progress(count, count);
    file.commit();
    std::vector<std::string> notes;
    if (pageMode.count > 0)
        notes.push_back(pageMode.note());
    return notes;
}

} // namespace tarnelle::document
