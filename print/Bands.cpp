/*
 * Looks a tint's name up in a small table, ignoring letter case.
 */
#include "print/Bands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarnelle::print {

namespace {

bool sameLetters(std::string_view a, std::string_view b)
{
    // The sizes must match first, as std::equal gets no end for b and would read past a shorter
    // one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // std::tolower is undefined for negative values other than EOF, hence the casts.
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<BandTint> bandTintFromName(std::string_view name)
{
    // "Gray" is read only: bandTintName writes that tint back as "Grey".
    static constexpr std::array<std::pair<std::string_view, BandTint>, 5> names { {
        { "None", BandTint::None },
        { "Green", BandTint::Green },
        { "Blue", BandTint::Blue },
        { "Grey", BandTint::Grey },
        { "Gray", BandTint::Grey },
    } };
    for (const auto &[text, tint] : names) {
        if (sameLetters(name, text))
            return tint;
    }
    return std::nullopt;
}

} // namespace tarnelle::print
