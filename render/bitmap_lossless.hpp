#pragma once
// The zlib bitmaps of DefineBitsLossless and DefineBitsLossless2: colour-mapped
// 8-bit, 15-bit RGB and 32-bit pixels to RGBA, rows top to bottom. Version 2
// data is premultiplied by its encoder already: colours are used as stored,
// except that one above its alpha is taken down to the alpha. 32-bit pixels the
// data does not reach stay transparent black; the other formats read missing
// data as zero bytes. A broken zlib stream is InvalidZlibCompression.
#include <cstdint>
#include <expected>
#include <span>

#include "render/bitmap.hpp"
#include "render/render_error.hpp"
#include "swf/types/bitmap.hpp"

namespace pennon_render::utils {

// The pixel count from which a lossless bitmap is TooLarge.
inline constexpr std::uint64_t kLosslessMaxPixels = std::uint64_t{1} << 27;

// Checks the size, asks admission for the pixels and decodes to an Rgba bitmap.
// A width or height of 0 gives an empty bitmap without reading the data.
std::expected<Bitmap, Error> decode_define_bits_lossless(const swf::types::DefineBitsLossless& tag);

// The conversion alone, into `out` of width x height x 4 zero bytes (the caller
// has checked the size and holds the memory).
std::expected<void, Error> decode_define_bits_lossless_into(const swf::types::DefineBitsLossless& tag,
                                                            std::span<std::uint8_t> out);

}  // namespace pennon_render::utils
