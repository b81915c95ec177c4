#include "core/bitmap/color.hpp"

namespace pennon_bitmap {
namespace {

// ceil(254.5 * 65536 / a) keeps every straight channel of c == a at 255 and
// each entry within 254..255 * 65536 / a; four rows keep the values content
// has long been made against.
constexpr std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t a = 1; a < 256; ++a) t[a] = (16678912u + a - 1) / a;
    t[7] = 0x246AAB;
    t[128] = 130552;
    t[200] = 83450;
    t[254] = 65791;
    return t;
}
constexpr std::array<std::uint32_t, 256> kTable = make_table();

}  // namespace

const std::array<std::uint32_t, 256>& reciprocal_table() { return kTable; }

Color premultiply(std::uint32_t argb, bool transparency) {
    const std::uint32_t a = transparency ? argb >> 24 : 255u;
    return Color{premultiply_channel((argb >> 16) & 0xFF, a), premultiply_channel((argb >> 8) & 0xFF, a),
                 premultiply_channel(argb & 0xFF, a), static_cast<std::uint8_t>(a)};
}

Color unpremultiply(Color c) {
    return Color{unpremultiply_channel(c.r, c.a), unpremultiply_channel(c.g, c.a), unpremultiply_channel(c.b, c.a),
                 c.a};
}

bool allows_size(std::uint8_t swf_version, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return false;
    const std::uint64_t area = std::uint64_t{width} * height;
    if (swf_version <= 9) return width <= 2880 && height <= 2880;
    if (swf_version <= 12) return width <= 8191 && height <= 8191 && area < 16777216u;
    return width <= 107374182u && height <= 107374182u && area <= 536870911u;
}

}  // namespace pennon_bitmap
