#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tarnelle::document {

// One movement of the carriage: down `count` lines, or on to the next line carrying channel
// `count`.
struct CarriageMove
{
    enum class Kind : std::uint8_t { Space, Skip };
    Kind kind = Kind::Space;
    int count = 1;

    static constexpr CarriageMove space(int lines) { return { Kind::Space, lines }; }
    static constexpr CarriageMove skip(int channel) { return { Kind::Skip, channel }; }
    bool operator==(const CarriageMove &) const = default;
};

// An ASA code, as the character its byte decodes to, and what it asks for before its line
// prints.
struct AsaCode
{
    char character;
    CarriageMove move;
};

// " " one line, "0" two, "-" three, "+" none (the line prints over the one before), "1" to "9"
// and "A" to "C" a skip to channel 1 to 12. Detection and printing both read the codes here.
inline constexpr std::array<AsaCode, 16> kAsaCodes { {
    { ' ', CarriageMove::space(1) },
    { '0', CarriageMove::space(2) },
    { '-', CarriageMove::space(3) },
    { '+', CarriageMove::space(0) },
    { '1', CarriageMove::skip(1) },
    { '2', CarriageMove::skip(2) },
    { '3', CarriageMove::skip(3) },
    { '4', CarriageMove::skip(4) },
    { '5', CarriageMove::skip(5) },
    { '6', CarriageMove::skip(6) },
    { '7', CarriageMove::skip(7) },
    { '8', CarriageMove::skip(8) },
    { '9', CarriageMove::skip(9) },
    { 'A', CarriageMove::skip(10) },
    { 'B', CarriageMove::skip(11) },
    { 'C', CarriageMove::skip(12) },
} };

// The move of the ASA code `code` decodes to; nothing when it is no ASA code.
constexpr std::optional<CarriageMove> asaCode(char32_t code)
{
    for (const AsaCode &asa : kAsaCodes) {
        if (char32_t(asa.character) == code)
            return asa.move;
    }
    return std::nullopt;
}

// What the code asks for before its line prints; any other character spaces one line, as a
// blank does.
constexpr CarriageMove asaMove(char32_t code)
{
    return asaCode(code).value_or(CarriageMove::space(1));
}

// A machine carriage-control byte (a channel command): whether the record prints, and how the
// carriage moves after it (or instead of it).
struct MachineCode
{
    enum class Kind : std::uint8_t {
        Write, // print the record, then move
        Immediate, // move at once; the record prints nothing
        NoOperation, // nothing at all
        PageMode, // page-mode (AFP) data, not text: the record is skipped and reported
    };
    Kind kind = Kind::Write;
    CarriageMove move = CarriageMove::space(1);

    bool operator==(const MachineCode &) const = default;
};

// The byte that marks a record of page-mode (AFP) data.
inline constexpr unsigned char kPageModeCode = 0x5A;

// X'01', X'09', X'11', X'19' write and space 0 to 3 lines; X'89' + 8(n - 1) write and skip to
// channel n; X'0B', X'13', X'1B' space 1 to 3 at once and X'8B' + 8(n - 1) skip at once;
// X'03' does nothing; X'5A' is page-mode data. Nothing for any other byte: no command.
// Machine codes are command bytes, the same in every code page.
constexpr std::optional<MachineCode> machineCommand(unsigned char code)
{
    using Kind = MachineCode::Kind;
    switch (code) {
    case 0x01:
    case 0x09:
    case 0x11:
    case 0x19:
        return MachineCode { Kind::Write, CarriageMove::space(code >> 3) };
    case 0x0B:
    case 0x13:
    case 0x1B:
        return MachineCode { Kind::Immediate, CarriageMove::space(code >> 3) };
    case 0x03:
        return MachineCode { Kind::NoOperation, CarriageMove::space(0) };
    case kPageModeCode:
        return MachineCode { Kind::PageMode, CarriageMove::space(0) };
    default:
        break;
    }
    if (code >= 0x89 && code <= 0xE3 && (code & 7U) == 1U)
        return MachineCode { Kind::Write, CarriageMove::skip((code - 0x89) / 8 + 1) };
    if (code >= 0x8B && code <= 0xE3 && (code & 7U) == 3U)
        return MachineCode { Kind::Immediate, CarriageMove::skip((code - 0x8B) / 8 + 1) };
    return std::nullopt;
}

// How the record prints; a byte that is no command prints the record single-spaced.
constexpr MachineCode machineCode(unsigned char code)
{
    return machineCommand(code).value_or(MachineCode {});
}

} // namespace tarnelle::document
