/*
 * Builds the one-line summary of a format from its encoding, its record kind and, if there is one,
 * its carriage control.
 */
#include "document/Records.h"

namespace tarnelle::document {

std::string describe(const DocumentFormat &format)
{
    std::string text(encodingName(format.encoding));
    text += " \u00B7 ";
    switch (format.records.kind) {
    case RecordFormat::Kind::Lines:
        text += "lines";
        break;
    case RecordFormat::Kind::Fixed:
        // Only fixed records show a length, as in "FB 133".
        text += "FB " + std::to_string(format.records.length);
        break;
    case RecordFormat::Kind::Variable:
        text += "VB";
        break;
    }
    // CarriageControl::None adds nothing.
    if (format.control == CarriageControl::Asa)
        text += " \u00B7 ASA";
    else if (format.control == CarriageControl::Machine)
        text += " \u00B7 machine codes";
    return text;
}

} // namespace tarnelle::document
