#include "desktop/gui/fonts/face_check.hpp"

#include <climits>

// The same reader the toolkit bakes with, kept private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <imstb_truetype.h>
#pragma GCC diagnostic pop
#undef STB_TRUETYPE_IMPLEMENTATION
#undef STBTT_STATIC

namespace pennon_gui {

bool bakeable_face(std::span<const std::uint8_t> data, std::uint32_t index) {
    // The reader takes sizes as int and trusts offsets within the data.
    if (data.size() < 12 || data.size() > static_cast<std::size_t>(INT_MAX) || index > INT_MAX) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), static_cast<int>(index));
    if (offset < 0 || static_cast<std::size_t>(offset) + 12 > data.size()) return false;
    stbtt_fontinfo info{};
    return stbtt_InitFont(&info, data.data(), offset) != 0;
}

}  // namespace pennon_gui
