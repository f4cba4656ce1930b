/*
 * Loads one font face into memory, reads its metrics and cuts subsets of it for embedding. The
 * constructor rejects what cannot be used and fills the metric fields, in font units, through
 * FreeType working on m_bytes. After that, glyphIndex() turns a character into a glyph and
 * advance() turns the glyph into a width, keeping each answer in m_advances. subsetFont() takes
 * another path: HarfBuzz reads the same bytes and builds a smaller font from the glyphs its caller
 * names.
 */
#include "print/writers/FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarnelle::print {

struct FontFile::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library, so it is released first. Either handle can still be null
    // when the FontFile constructor throws midway.
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

std::vector<unsigned char> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read the font file " + path + ".");
    std::vector<unsigned char> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Cannot read the font file " + path + ".");
    return bytes;
}

} // namespace

FontFile::FontFile(const std::string &path, int faceIndex)
    : m_path(path)
    , m_faceIndex(faceIndex)
    , m_bytes(readWholeFile(path))
    , m_face(std::make_unique<Face>())
{
    const std::string notAFont
        = "The font file " + path + " is not a font Tarnelle can print with.";
    if (FT_Init_FreeType(&m_face->library) != 0)
        throw std::runtime_error(notAFont);
    // FreeType reads m_bytes in place without copying it, so the vector must not change while the
    // face lives. Being declared before m_face, it is destroyed after it.
    if (FT_New_Memory_Face(
            m_face->library, m_bytes.data(), FT_Long(m_bytes.size()), faceIndex, &m_face->face)
        != 0)
        throw std::runtime_error(notAFont);
    const FT_Face face = m_face->face;
    // A face with bitmaps alone has no outlines to scale, and the em size is a divisor in later
    // conversions to print size.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        throw std::runtime_error(notAFont);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    FT_ULong length = 0;
    // Given a null buffer and a length of 0, FreeType only reports the table's size.
    m_trueType = FT_Load_Sfnt_Table(face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &length) == 0
        && length > 0;
    m_fixedPitch = FT_IS_FIXED_WIDTH(face);
    m_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    m_unitsPerEm = face->units_per_EM;
    m_glyphCount = unsigned(face->num_glyphs);
    m_bbox[0] = std::int32_t(face->bbox.xMin);
    m_bbox[1] = std::int32_t(face->bbox.yMin);
    m_bbox[2] = std::int32_t(face->bbox.xMax);
    m_bbox[3] = std::int32_t(face->bbox.yMax);

    // The same choice as the platform's font engines: typographic metrics when the face asks
    // for them, the horizontal header's otherwise.
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF is how FreeType marks a missing OS/2 table. Bit 7 of fsSelection is the
    // face's request for typographic metrics.
    const bool useTypo = os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7)) != 0;
    m_ascender = useTypo ? os2->sTypoAscender : face->ascender;
    // Fonts store depths below the baseline as negative numbers; the sign is turned, so -200 is
    // kept as 200.
    m_descender = -(useTypo ? os2->sTypoDescender : face->descender);
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
        m_averageWidth = os2->xAvgCharWidth;
    // The table has sCapHeight only from version 2 on. Without a positive value the ascender
    // stands in.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2)
        m_capHeight = os2->sCapHeight;
    if (m_capHeight <= 0)
        m_capHeight = m_ascender;
    // The angle is 16.16 fixed point: -786432 / 65536 gives -12 degrees.
    if (const auto *post
        = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        m_italicAngle = double(post->italicAngle) / 65536.0;
    m_underlinePosition = -face->underline_position;
    m_underlineThickness = face->underline_thickness;
    // Without a usable thickness the line gets a twentieth of the em: 50 units at 1000 per em, 102
    // at 2048.
    if (m_underlineThickness <= 0)
        m_underlineThickness = std::max(1, m_unitsPerEm / 20);
    if (m_underlinePosition <= 0)
        m_underlinePosition = std::max(1, m_descender / 2);
    // Must be sized before the width fallback below: advance() returns 0 for an index past the end
    // of m_advances.
    m_advances.assign(m_glyphCount, -1);
    if (m_averageWidth <= 0) {
        const unsigned x = glyphIndex(U'x');
        m_averageWidth = x ? advance(x) : m_unitsPerEm / 2;
    }
}

FontFile::~FontFile() = default;

std::string FontFile::postScriptName() const
{
    const char *name = FT_Get_Postscript_Name(m_face->face);
    std::string result = name ? name : "Font";
    // A name goes into PDF and PostScript names unquoted: keep it to the safe characters.
    result.erase(std::remove_if(result.begin(), result.end(),
                     [](char c) {
                         return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                             || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.');
                     }),
        result.end());
    return result.empty() ? std::string("Font") : result;
}

unsigned FontFile::glyphIndex(char32_t c) const
{
    return FT_Get_Char_Index(m_face->face, FT_ULong(c));
}

int FontFile::advance(unsigned glyph) const
{
    if (glyph >= m_advances.size())
        return 0;
    std::int32_t &cached = m_advances[glyph];
    if (cached < 0) {
        FT_Fixed value = 0;
        // A failed request and a negative advance are both stored as 0, so a negative entry still
        // means "not asked" and FreeType is not asked again.
        cached = FT_Get_Advance(m_face->face, glyph, FT_LOAD_NO_SCALE, &value) == 0
            ? std::int32_t(std::max<FT_Fixed>(0, value))
            : 0;
    }
    return cached;
}

std::vector<std::pair<char32_t, unsigned>> FontFile::characterMap() const
{
    std::vector<std::pair<char32_t, unsigned>> map;
    FT_UInt glyph = 0;
    FT_ULong c = FT_Get_First_Char(m_face->face, &glyph);
    // FreeType signals the end of the map by setting the glyph to 0.
    while (glyph != 0) {
        map.emplace_back(char32_t(c), glyph);
        c = FT_Get_Next_Char(m_face->face, c, &glyph);
    }
    return map;
}

std::vector<unsigned char> subsetFont(const FontFile &font, const std::vector<unsigned> &glyphs)
{
    const std::string failed = "Cannot embed the font " + font.path() + ".";
    // The blob points into the font's own bytes, so they must stay in place until the subset is
    // made.
    hb_blob_t *blob = hb_blob_create(reinterpret_cast<const char *>(font.bytes().data()),
        unsigned(font.bytes().size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, unsigned(font.faceIndex()));
    // Only this function's reference is dropped; the face holds its own.
    hb_blob_destroy(blob);
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        throw std::runtime_error(failed);
    }
    hb_set_t *set = hb_subset_input_glyph_set(input);
    // Glyph 0 is the notdef glyph, kept even when the caller does not list it.
    hb_set_add(set, 0);
    for (const unsigned g : glyphs)
        hb_set_add(set, g);
    // Glyph indexes stay as they are: the document was written with them. Hinting is of no
    // use at printer resolutions.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t *subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!subset)
        throw std::runtime_error(failed);
    hb_blob_t *result = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(result, &length);
    // Copied out because the data belongs to the blob, which is released next.
    std::vector<unsigned char> bytes(data, data + length);
    hb_blob_destroy(result);
    hb_face_destroy(subset);
    if (bytes.empty())
        throw std::runtime_error(failed);
    return bytes;
}

} // namespace tarnelle::print
