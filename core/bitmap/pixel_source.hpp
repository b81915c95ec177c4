#pragma once
// Where a movie bitmap's pixels come from: its compressed data, decoded again
// whenever the pixels were let go.
#include <cstdint>
#include <expected>

#include "memory/admission.hpp"
#include "render/render_error.hpp"

namespace pennon_bitmap {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool transparent = false;
    pennon_memory::admission::Buffer<pennon_memory::admission::Pixel> pixels;  // premultiplied, row-major
};

class PixelSource {
public:
    virtual ~PixelSource() = default;
    // The size recorded with the compressed data.
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    // A decode through the memory admission (refused as ErrorKind::NoMemory).
    virtual std::expected<DecodedImage, pennon_render::Error> decode_pixels() const = 0;
    // Whether the image would have been transparent, judged without decoding.
    virtual bool transparency_without_decode() const = 0;
};

}  // namespace pennon_bitmap
