// The bitmap-tag decoders on arbitrary bytes: the first byte picks whether an
// alpha plane follows (its length in the second byte), the rest is the image.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "render/bitmap_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_render::utils;
    if (size < 2) return 0;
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
