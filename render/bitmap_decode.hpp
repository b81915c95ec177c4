#pragma once
// The image files inside SWF bitmap tags: format sniffing, the repair of JPEG
// data old encoders wrote, decoding to a Bitmap (premultiplied when it has
// alpha), dimensions without decoding, zlib inflation and alpha arithmetic.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "render/bitmap.hpp"
#include "render/render_error.hpp"

namespace pennon_render::utils {

using Bytes = std::span<const std::uint8_t>;

enum class TagImageFormat : std::uint8_t { Jpeg, JpegXr, Png, Gif, Unknown };

TagImageFormat determine_jpeg_tag_format(Bytes data);

// The data unchanged (borrowed) or a repaired copy (owned).
struct JpegData {
    std::vector<std::uint8_t> owned;
    Bytes borrowed;
    bool is_owned = false;
    Bytes bytes() const { return is_owned ? Bytes(owned) : borrowed; }
};
JpegData remove_invalid_jpeg_data(Bytes data);

std::expected<std::pair<std::uint32_t, std::uint32_t>, Error> decode_define_bits_jpeg_dimensions(Bytes data);

std::expected<Bitmap, Error> decode_define_bits_jpeg_sized(
    Bytes data, std::optional<Bytes> alpha, std::optional<std::pair<std::uint32_t, std::uint32_t>> size = {});

// At most `size` bytes; asks admission for the output first.
std::expected<std::vector<std::uint8_t>, Error> inflate(Bytes zlib, std::size_t size);
// Fills the whole buffer or fails.
std::expected<void, Error> inflate_into(Bytes zlib, std::span<std::uint8_t> out);
// As much of the buffer as the stream holds; the count written. The rest of
// the buffer is left as it was.
std::expected<std::size_t, Error> inflate_into_prefix(Bytes zlib, std::span<std::uint8_t> out);
// Up to expected + 1 bytes, without asking admission (its decode was weighed).
std::expected<std::vector<std::uint8_t>, Error> inflate_unweighed(Bytes zlib, std::size_t expected);

void premultiply_alpha_rgba(std::span<std::uint8_t> rgba);
void unmultiply_alpha_rgba(std::span<std::uint8_t> rgba);

inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;

}  // namespace pennon_render::utils
