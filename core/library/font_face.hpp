#pragma once
// A font face read from a font file (TrueType, OpenType or a collection
// member): the shared file bytes and which characters its Unicode character
// maps give a glyph. Device fonts from the system are of this kind.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pennon_library {

struct FontFaceData {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint32_t face_index = 0;
    // Sorted, no repeats.
    std::vector<char32_t> chars;

    bool has_char(char32_t c) const;
};

// The characters the face's Unicode character maps give a glyph (platform 0,
// or Windows Unicode BMP, or Windows full repertoire in formats 12 and 13),
// sorted; the reader's error text when the data holds no such face.
std::expected<std::vector<char32_t>, std::string> unicode_chars_of_face(std::span<const std::uint8_t> bytes,
                                                                        std::uint32_t face_index);

}  // namespace pennon_library
