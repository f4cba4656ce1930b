/*
 * Words the notice about left-out page-mode records, turning the index from 0 into a record number
 * from 1.
 */
#include "document/PageModeRecords.h"

namespace tarnelle::document {

std::string groupedDigits(std::uint64_t number)
{
    std::string digits = std::to_string(number);
    // Works from the right, so positions further left stay valid: 1234567 gets blanks at 4, then
    // 1, giving "1 234 567".
    for (std::size_t at = digits.size() > 3 ? digits.size() - 3 : 0; at > 0;
         at = at > 3 ? at - 3 : 0)
        digits.insert(at, 1, ' ');
    return digits;
}

std::string PageModeRecords::note() const
{
    if (count == 0)
        return {};
    std::string place = "record " + groupedDigits(first + 1);
    if (firstOffset)
        place += " at offset " + groupedDigits(*firstOffset);
    if (count == 1)
        return "R" + place.substr(1) + " is page-mode (AFP) data and was left out.";
    return groupedDigits(count) + " records of page-mode (AFP) data were left out, the first "
        + place + ".";
}

} // namespace tarnelle::document
