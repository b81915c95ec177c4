// Reads arbitrary bytes as a font file's faces and lists the characters
// their Unicode character maps give glyphs.
#include <cstddef>
#include <cstdint>

#include "core/library/font_face.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::uint32_t index : {0u, 1u}) (void)pennon_library::unicode_chars_of_face({data, size}, index);
    return 0;
}
