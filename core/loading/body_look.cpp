/*
 * Sniffs a loaded body, taking off signed-data envelopes only while its type is unknown, and reads
 * image sizes.
 */
#include "core/loading/body_look.hpp"

#include "core/loading/signed_envelope.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_loading {

BodyLook look_at_body(std::span<const std::uint8_t> body) {
    BodyLook look{sniff_content(body), body, 0};
    while (look.type == ContentType::Unknown && look.envelopes < kMaxEnvelopeDepth) {
        // A body that is no envelope ends the loop with the type still Unknown; an SWF in one
        // envelope gives Swf and envelopes = 1.
        auto inner = unwrap_signed_data(look.bytes);
        if (!inner) break;
        look.bytes = *inner;
        ++look.envelopes;
        look.type = sniff_content(look.bytes);
    }
    return look;
}

ImageSize image_size(std::span<const std::uint8_t> bytes) {
    auto size = pennon_render::utils::decode_define_bits_jpeg_dimensions(bytes);
    if (!size) return {};
    return {size->first, size->second};
}

}  // namespace pennon_loading
