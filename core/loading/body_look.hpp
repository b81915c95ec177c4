#pragma once
// The first look at a loaded movie body, before it becomes content: what it
// is once any signed-data envelopes are taken off, and for an image its size.
#include <cstdint>
#include <span>

#include "core/loading/content_type.hpp"

namespace pennon_loading {

struct BodyLook {
    ContentType type = ContentType::Unknown;
    std::span<const std::uint8_t> bytes;  // the body, or the innermost envelope's content
    unsigned envelopes = 0;               // envelopes taken off
};

BodyLook look_at_body(std::span<const std::uint8_t> body);

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// 0 by 0 when the image's header can't be read.
ImageSize image_size(std::span<const std::uint8_t> bytes);

}  // namespace pennon_loading
