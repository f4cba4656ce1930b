// The print job into the page layout, over a fake surface whose metrics come from the input:
// character widths, line and text heights and page sizes, tiny and absurd ones included.
//
// Checked: the job writes exactly the character stream a plain model of it predicts; every
// character of that stream other than tab, line feed, form feed and carriage return is drawn
// exactly once, in order; every piece is drawn inside the page, except a single character wider
// than the whole width drawn at the left edge; every form feed ends a page; and bands span the
// page's width, lie inside its height and never overlap on a page.

#include "FuzzSupport.h"

#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "print/PageSurface.h"
#include "print/PrintJob.h"
#include "print/TextChannel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarnelle::print;
using tarnelle::document::Encoding;

using Lines = LinesInMemory;

class FakeSurface : public PageSurface
{
public:
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    int averageWidth = 0;
    std::array<int, 8> widths {};
    std::array<int, 4> heights {};
    std::u32string drawn; // every piece drawn, one after the other
    std::size_t pages = 1;

    int printableWidth() const override { return width; }
    int printableHeight() const override { return height; }
    int characterHeight() const override { return lineHeight; }
    int averageCharacterWidth() const override { return averageWidth; }
    int characterWidth(char32_t c) const override { return widths[mix(c) % widths.size()]; }
    int textHeight(std::u32string_view text) const override
    {
        int tallest = 0;
        for (char32_t c : text)
            tallest = std::max(tallest, heights[(mix(c) >> 8) % heights.size()]);
        return tallest;
    }
    void drawText(int x, int y, std::u32string_view text) override
    {
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(x >= 0 && y >= 0);
        FUZZ_CHECK(y <= height);
        const bool fits = x + widthOf(text) <= width;
        const bool loneWideCharacter = x == 0 && text.size() == 1;
        FUZZ_CHECK(fits || loneWideCharacter);
        drawn += text;
    }
    void fillRect(int x, int y, int w, int h, Rgb colour) override
    {
        FUZZ_CHECK(x == 0 && w == width);
        FUZZ_CHECK(y >= filledTo && h > 0);
        FUZZ_CHECK(static_cast<std::int64_t>(y) + h <= height);
        FUZZ_CHECK(colour == bandColour(BandTint::Blue));
        filledTo = y + h;
    }
    void newPage() override
    {
        ++pages;
        filledTo = 0;
    }

    int filledTo = 0; // the bottom of the page's last band
    std::int64_t widthOf(std::u32string_view text) const
    {
        std::int64_t sum = 0;
        for (char32_t c : text)
            sum += characterWidth(c);
        return sum;
    }

private:
    static std::uint32_t mix(char32_t c)
    {
        std::uint32_t h = static_cast<std::uint32_t>(c) * 0x9E3779B1u;
        return h ^ (h >> 15);
    }
};

// Passes everything on to the layout and keeps a copy of the stream.
class RecordingChannel : public TextChannel
{
public:
    explicit RecordingChannel(PageLayout &layout)
        : m_layout(layout)
    { }
    void write(std::string_view text) override
    {
        stream.append(text);
        written.append(text);
        m_layout.write(text);
    }
    void lineFeed() override
    {
        stream.append("\n");
        m_layout.lineFeed();
    }
    void formFeed() override
    {
        stream.append("\f");
        m_layout.formFeed();
    }
    void endLine() override
    {
        stream.append("\r\n");
        m_layout.lineFeed();
    }
    tarnelle::document::Encoding encoding() const override { return m_layout.encoding(); }
    std::string stream;
    std::string written; // the text writes alone

private:
    PageLayout &m_layout;
};

// What the job writes, spelled out line by line.
std::string modelStream(const std::vector<std::string> &lines, const PrintOptions &options)
{
    const std::size_t count = lines.size();
    const std::size_t width = count < 10 ? 1 : count < 100 ? 2 : count < 1000 ? 3 : 4;
    std::string stream;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = lines[i];
        if (options.control == ControlMode::Basic && !text.empty()) {
            const char code = text[0];
            if (code == '0')
                stream += "\n";
            else if (code == '-')
                stream += "\n\n";
            else if (code == '1' && i >= 2)
                stream += "\f";
            if (code == '0' || code == '-' || code == '1')
                text[0] = ' ';
        }
        if (options.lineNumbers) {
            const std::string number = std::to_string(i + 1);
            if (number.size() < width)
                stream.append(width - number.size(), ' ');
            stream += number + ": ";
        }
        stream += text + "\r\n";
    }
    return stream;
}

bool isValidUtf8(std::string_view bytes, std::u32string *decoded)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0      ? 2
            : (lead & 0xF0) == 0xE0      ? 3
            : (lead & 0xF8) == 0xF0      ? 4
                                         : 0;
        if (length == 0 || bytes.size() - i < length)
            return false;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t smallest = length == 1 ? 0
            : length == 2                     ? 0x80
            : length == 3                     ? 0x800
                                              : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (decoded)
            decoded->push_back(cp);
        i += length;
    }
    return true;
}

// Of the document's text, only tabs and form feeds steer; the job's own steering never reaches
// the text.
bool isSteering(char32_t c)
{
    return c == 9 || c == 12;
}

// Sizes spread over the ranges that matter: none, a few units, a page's worth, absurd.
int metric(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return 0;
    case 1:
    case 2:
        return input.ConsumeIntegralInRange(1, 12);
    case 3:
    case 4:
    case 5:
        return input.ConsumeIntegralInRange(1, 5000);
    case 6:
        return input.ConsumeIntegralInRange(5000, 1 << 24);
    default:
        return input.ConsumeIntegralInRange(1 << 24, INT_MAX);
    }
}

constexpr std::size_t kMaxLines = 300;
constexpr std::size_t kMaxCharacters = 8000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);

    FakeSurface surface;
    surface.width = metric(input);
    surface.height = metric(input);
    surface.lineHeight = metric(input);
    surface.averageWidth = input.ConsumeBool() ? metric(input) : 0;
    for (int &w : surface.widths)
        w = metric(input);
    for (int &h : surface.heights)
        h = metric(input);

    PrintOptions options;
    // The stream modelled here is that of flowing text; forms are the writers target's.
    options.control = input.ConsumeBool() ? ControlMode::Basic : ControlMode::None;
    options.lineNumbers = input.ConsumeBool();
    bool utf8 = input.ConsumeBool();
    // Bands as many to a page as a page holds lines: not on pages of millions of lines.
    const std::int64_t pageLines
        = surface.height / std::max<std::int64_t>(1, std::int64_t(surface.lineHeight) + 2);
    if (input.ConsumeBool() && pageLines < 100000)
        options.bands = { BandTint::Blue, input.ConsumeIntegralInRange(1, 10) };

    // A handful of distinct lines, repeated up to thousands of times so the number width grows.
    std::vector<std::string> distinct;
    const std::size_t distinctCount = input.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < distinctCount && input.remaining_bytes() > 0; ++i)
        distinct.push_back(input.ConsumeRandomLengthString(4096));
    std::vector<std::string> lines;
    if (!distinct.empty()) {
        // Now and then a document long enough for four- and five-digit line numbers; not often,
        // as each takes as long as a hundred short ones.
        const std::size_t count = input.ConsumeIntegralInRange(0, 15) != 0
            ? input.ConsumeIntegralInRange<std::size_t>(0, kMaxLines)
            : input.ConsumeIntegralInRange<std::size_t>(995, 10005);
        std::size_t characters = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string &line = distinct[(i * 7 + i / 3) % distinct.size()];
            characters += line.size();
            if (characters > kMaxCharacters)
                break;
            lines.push_back(line);
        }
    }
    // A document is UTF-8 only when all of it is valid; each line then holds whole characters.
    for (const std::string &line : lines)
        utf8 = utf8 && isValidUtf8(line, nullptr);
    const Encoding encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;

    PageLayout layout(surface, encoding, options.bands);
    RecordingChannel channel(layout);
    std::size_t progressCalls = 0;
    runPrintJob(Lines(lines), channel, options, [&](std::size_t done, std::size_t total) {
        FUZZ_CHECK(done == ++progressCalls && total == lines.size());
    });
    layout.close();
    FUZZ_CHECK(progressCalls == lines.size());

    FUZZ_CHECK(channel.stream == modelStream(lines, options));

    std::u32string expected;
    if (utf8) {
        std::u32string decoded;
        FUZZ_CHECK(isValidUtf8(channel.written, &decoded));
        for (char32_t c : decoded) {
            if (!isSteering(c))
                expected.push_back(c);
        }
    } else {
        for (char c : channel.written) {
            const char32_t u
                = tarnelle::document::windows1252ToUnicode(static_cast<unsigned char>(c));
            if (!isSteering(u))
                expected.push_back(u);
        }
    }

    FUZZ_CHECK(surface.drawn == expected);

    const auto formFeeds
        = static_cast<std::size_t>(std::count(channel.stream.begin(), channel.stream.end(), '\f'));
    FUZZ_CHECK(surface.pages >= 1 + formFeeds);
    return 0;
}
