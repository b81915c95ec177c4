/*
 * Reads font files through FreeType to learn which characters a face has, and makes fonts backed
 * by such a file. from_font_file has unicode_chars_of_face collect the sorted list, then keeps it
 * beside the shared bytes in a FontFaceData. has_glyph_for_char answers from that list, so the
 * file is not parsed again for a question about a character.
 */
#include "core/library/font_face.hpp"

#include <ft2build.h>

#include <algorithm>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fmt/format.h>

#include "core/library/font.hpp"

namespace pennon_library {
namespace {

// FT_Error_String gives null when FreeType was built without its message table; the number is then
// all there is to report.
std::string ft_error_text(FT_Error e) {
    if (const char* s = FT_Error_String(e)) return s;
    return fmt::format("FreeType error {}", e);
}

bool is_unicode_map(FT_CharMap cm) {
    if (cm->platform_id == 0) return true;
    if (cm->platform_id != 3) return false;
    if (cm->encoding_id == 1) return true;
    if (cm->encoding_id != 10) return false;
    const auto format = FT_Get_CMap_Format(cm);
    return format == 12 || format == 13;
}

// One FreeType instance per read, freed on every return path. When initialisation fails, lib stays
// null, which the caller tests before use.
struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() { FT_Init_FreeType(&lib); }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

}  // namespace

bool FontFaceData::has_char(char32_t c) const { return std::binary_search(chars.begin(), chars.end(), c); }

std::expected<std::vector<char32_t>, std::string> unicode_chars_of_face(std::span<const std::uint8_t> bytes,
                                                                        std::uint32_t face_index) {
    FtLibrary ft;
    if (!ft.lib) return std::unexpected("FreeType could not start");
    if (bytes.empty()) return std::unexpected(ft_error_text(FT_Err_Invalid_Stream_Operation));
    FT_Face face = nullptr;
    // FreeType reads a face index beyond 16 bits as a named instance.
    if (face_index > 0xFFFF) return std::unexpected(ft_error_text(FT_Err_Invalid_Argument));
    // FreeType does not copy the bytes, so they must stay valid until FT_Done_Face; the face never
    // leaves this function.
    if (auto e = FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                    static_cast<FT_Long>(face_index), &face))
        return std::unexpected(ft_error_text(e));
    std::vector<char32_t> chars;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap cm = face->charmaps[i];
        // A variation selector map (format 14) can pass the platform 0 test, but FT_Set_Charmap
        // refuses it, so it is skipped here.
        if (!is_unicode_map(cm) || FT_Set_Charmap(face, cm) != 0) continue;
        FT_UInt glyph = 0;
        // The end is marked by glyph index 0, not by the character, since 0 is also a valid
        // character code.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
            chars.push_back(static_cast<char32_t>(c));
    }
    FT_Done_Face(face);
    // Several maps of one face often list the same characters: A, B from one and A from another
    // become A, B. has_char needs this order for its binary search.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return chars;
}

std::expected<Font, std::string> Font::from_font_file(FontDescriptor descriptor,
                                                      std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                      std::uint32_t face_index, FontType type) {
    if (!bytes) return std::unexpected("no font data");
    auto chars = unicode_chars_of_face(*bytes, face_index);
    if (!chars) return std::unexpected(chars.error());
    Font f;
    f.type = type;
    f.descriptor = std::move(descriptor);
    f.glyph_source = GlyphSource::FontFace;
    // The bytes are moved only now, after the character list has been read through them.
    f.face = std::make_shared<const FontFaceData>(FontFaceData{std::move(bytes), face_index, std::move(*chars)});
    return f;
}

bool Font::has_glyph_for_char(char32_t c) const {
    if (face) return face->has_char(c);
    // Glyph codes have 16 bits, so U+1F600 can match none and the scan is spared.
    if (c > 0xFFFF) return false;
    return std::any_of(glyphs.begin(), glyphs.end(), [&](const FontGlyph& g) { return g.code == c; });
}

}  // namespace pennon_library
