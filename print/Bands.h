#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnelle::print {

// The tint of the banded (greenbar) paper host reports were printed on: from the first line of
// each sheet, `lines` lines tinted, as many white, and so on down the printable height.
enum class BandTint : std::uint8_t { None, Green, Blue, Grey };

struct Bands
{
    BandTint tint = BandTint::None;
    int lines = 3; // 1 to 10

    bool on() const { return tint != BandTint::None; }
    bool operator==(const Bands &) const = default;
};

inline constexpr int kFewestBandLines = 1;
inline constexpr int kMostBandLines = 10;

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb &) const = default;
};

// The colour a tinted band is filled with; white for None.
constexpr Rgb bandColour(BandTint tint)
{
    switch (tint) {
    case BandTint::Green:
        return { 219, 240, 219 };
    case BandTint::Blue:
        return { 214, 239, 255 };
    case BandTint::Grey:
        return { 240, 240, 240 };
    case BandTint::None:
        break;
    }
    return { 255, 255, 255 };
}

// The tint's name as the settings file writes it ("None", "Green", "Blue", "Grey"), and the
// tint a name stands for in any letter case, "Gray" too; nothing for another text.
constexpr std::string_view bandTintName(BandTint tint)
{
    switch (tint) {
    case BandTint::Green:
        return "Green";
    case BandTint::Blue:
        return "Blue";
    case BandTint::Grey:
        return "Grey";
    case BandTint::None:
        break;
    }
    return "None";
}

std::optional<BandTint> bandTintFromName(std::string_view name);

} // namespace tarnelle::print
