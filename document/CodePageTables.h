#pragma once

#include <array>
#include <cstddef>

namespace tarnelle::document {

// The code point of each byte of one single-byte code page.
using CodePageTable = std::array<char16_t, 256>;

inline constexpr std::size_t kEbcdicPageCount = 19;

// The EBCDIC code pages, in the order of their Encoding values from Ibm037 on.
extern const std::array<CodePageTable, kEbcdicPageCount> kEbcdicTables;

} // namespace tarnelle::document
