#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnelle::document {

class Document;

// An export that is refused before anything is written; the text is what the user reads.
class ExportRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Called now and then during an export with the records written so far and of all. It may
// throw to stop the export: the exception travels out, and the target stays as it was.
using ExportProgress = std::function<void(std::uint64_t recordsDone, std::uint64_t recordCount)>;

// Writes the document's text to `target` as UTF-8 lines ending in LF: each record whole, however
// long (the view's read limit does not apply), decoded from its code page. A record holds no
// line end of its own: a LF, CR or (in EBCDIC) NL inside one becomes U+FFFD, as the view shows
// it. A machine carriage-control byte is a command, not text: it becomes a blank, while an ASA
// code stays as the character it is. Fixed records come without their trailing blanks already.
//
// Memory stays flat whatever the size of the file or of a record. The target is replaced only
// once the new text is complete; a target that is the file being read is refused with
// ExportRefused ("OUT is the file being read.", with the name as given). Read and write
// failures throw DocumentError.
//
// A record of page-mode (AFP) data under machine codes holds no text and is left out, as a
// printout leaves it out. Returns what the user should hear about the text written, each note
// one sentence (where such records were); most exports have none.
std::vector<std::string> exportText(const Document &document, const std::filesystem::path &target,
    const ExportProgress &progress = {});

} // namespace tarnelle::document
