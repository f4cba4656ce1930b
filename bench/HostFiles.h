#pragma once

// The account report of BenchSupport.h as a host writes it: EBCDIC 037 in fixed records of 133
// bytes (FB-133), in variable records each led by an RDW (VB), or as lines ended by NL. The same
// lines as writeAccountReport's text, so opening or searching either costs the same work.

#include "BenchSupport.h"

#include "document/Encoding.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace tarnelle::bench {

enum class HostLayout { Text, EbcdicLines, Fixed133, Variable };

inline const char *hostLayoutName(HostLayout layout)
{
    switch (layout) {
    case HostLayout::Text:
        return "text, CR LF";
    case HostLayout::EbcdicLines:
        return "EBCDIC 037 NL";
    case HostLayout::Fixed133:
        return "EBCDIC 037 FB-133";
    case HostLayout::Variable:
        return "EBCDIC 037 VB";
    }
    return "";
}

inline bool writeHostReport(const std::string &path, long lines, HostLayout layout)
{
    if (layout == HostLayout::Text)
        return writeAccountReport(path, lines);
    const std::string text = path + ".text";
    // The text report, turned into records line by line.
    std::array<char, 256> toEbcdic {};
    for (int c = 0; c < 256; ++c)
        toEbcdic[static_cast<std::size_t>(c)] = static_cast<char>(
            document::encodeCharacter(static_cast<char32_t>(c), document::Encoding::Ibm037)
                .value_or(0x6F));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    std::string line;
    if (!writeAccountReport(text, lines))
        return false;
    std::ifstream in(text, std::ios::binary);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (layout == HostLayout::Fixed133)
            line.resize(kAccountColumns, ' ');
        for (char &c : line)
            c = toEbcdic[static_cast<unsigned char>(c)];
        if (layout == HostLayout::Variable) {
            const std::size_t length = line.size() + 4;
            const char rdw[4]
                = { static_cast<char>(length >> 8), static_cast<char>(length & 255), 0, 0 };
            block.append(rdw, 4);
        }
        block += line;
        if (layout == HostLayout::EbcdicLines)
            block += '\x15';
        if (block.size() > (std::size_t(4) << 20)) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    std::remove(text.c_str());
    return !out.fail();
}

} // namespace tarnelle::bench
