#include "document/Detect.h"

namespace tarnelle::document {

Detection detectFormat(std::string_view head, std::string_view tail, std::uint64_t fileSize,
    const FormatChoice &choice)
{
    (void)head;
    (void)tail;
    (void)fileSize;
    Detection found;
    found.format.encoding = choice.encoding.value_or(Encoding::Utf8);
    found.format.records = choice.records.value_or(RecordFormat {});
    return found;
}

} // namespace tarnelle::document
