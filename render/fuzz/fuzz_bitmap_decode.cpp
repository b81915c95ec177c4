// The bitmap-tag decoders on arbitrary bytes. With the first byte's top bit
// clear: its low bit picks whether an alpha plane follows (its length in the
// second byte), the rest is the image. With it set: a lossless bitmap whose
// format, version, palette size and size (up to 255 x 255) follow in four
// bytes, then its zlib data, or (bit 6 set) its inflated data, compressed here
// so that the pixel conversion sees every length and content.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "render/bitmap_decode.hpp"
#include "render/bitmap_lossless.hpp"

namespace {

void lossless(const std::uint8_t* data, std::size_t size) {
    using Kind = swf::types::BitmapFormat::Kind;
    if (size < 5) return;
    swf::types::DefineBitsLossless tag;
    const Kind kinds[3] = {Kind::ColorMap8, Kind::Rgb15, Kind::Rgb32};
    tag.format = {kinds[(data[1] & 0x7F) % 3], data[2]};
    tag.version = (data[1] & 0x80) ? 2 : 1;
    tag.width = data[3];
    tag.height = data[4];
    std::span<const std::uint8_t> rest(data + 5, size - 5);
    std::vector<std::uint8_t> packed;
    if (data[0] & 0x40) {
        uLongf len = compressBound(static_cast<uLong>(rest.size()));
        packed.resize(len);
        if (compress(packed.data(), &len, rest.data(), static_cast<uLong>(rest.size())) != Z_OK) return;
        packed.resize(len);
        rest = packed;
    }
    tag.data = rest;
    auto bmp = pennon_render::utils::decode_define_bits_lossless(tag);
    if (bmp && bmp->data.size() != std::size_t{tag.width} * tag.height * 4) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_render::utils;
    if (size < 2) return 0;
    if (data[0] & 0x80) {
        lossless(data, size);
        return 0;
    }
    std::span<const std::uint8_t> all(data, size);
    std::optional<Bytes> alpha;
    Bytes image = all.subspan(1);
    if (data[0] & 1) {
        std::size_t n = std::min<std::size_t>(data[1], size - 2);
        alpha = all.subspan(2, n);
        image = all.subspan(2 + n);
    }
    (void)determine_jpeg_tag_format(image);
    (void)remove_invalid_jpeg_data(image);
    (void)decode_define_bits_jpeg_dimensions(image);
    auto bmp = decode_define_bits_jpeg_sized(image, alpha);
    if (bmp) {
        bmp->to_rgba();
        unmultiply_alpha_rgba(bmp->data);
    }
    if (alpha) (void)inflate(*alpha, 4096);
    return 0;
}
