#pragma once
// The H.263 decoder state: decodes pictures one at a time and keeps the ones
// later pictures predict from.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "video/h263/reader.hpp"
#include "video/h263/recon.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::decoder {

// Pictures larger than this on either side are refused as invalid formats.
inline constexpr std::uint32_t kMaxPictureSide = 4096;

// Border widths of the planes: every vector of a picture without unrestricted
// vectors reads inside them.
inline constexpr std::uint32_t kLumaBorder = 32;
inline constexpr std::uint32_t kChromaBorder = 16;

struct DecodedPicture {
    // Where a plane lies in `buffer`.
    struct Layout {
        std::size_t offset = 0;  // of sample (0, 0)
        std::size_t stride = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t border = 0;
    };

    types::Picture header;
    types::SourceFormat format;
    // The shown size; the planes hold whole macroblocks past it, which later
    // pictures predict from as the encoder did.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> buffer;
    Layout layouts[3];  // Y, Cb, Cr

    // The decoder writes only the planes of the picture it is decoding.
    Plane plane(int i) const {
        const Layout& l = layouts[i];
        return Plane{const_cast<std::uint8_t*>(buffer.data()) + l.offset, l.stride, l.width, l.height, l.border};
    }
    std::uint8_t sample(int i, std::size_t x, std::size_t y) const {
        return buffer[layouts[i].offset + y * layouts[i].stride + x];
    }

    std::uint32_t chroma_samples_per_row() const { return (width + 1) / 2; }
    std::size_t luma_size() const { return std::size_t{width} * height; }
    std::size_t chroma_size() const { return std::size_t{chroma_samples_per_row()} * ((height + 1) / 2); }
    std::size_t shown_size() const { return luma_size() + 2 * chroma_size(); }
    // Writes the shown part of the luma plane, then the Cb and the Cr plane,
    // back to back: a YUV 4:2:0 picture as the renderer takes it.
    void copy_shown(std::span<std::uint8_t> out) const;
};

class H263State {
public:
    explicit H263State(std::uint32_t decoder_modes) : decoder_modes_(decoder_modes) {}

    // Decodes the next picture; on failure the state is unchanged.
    parser::Result<void> decode_next_picture(parser::H263Reader& reader);
    // The most recently decoded picture; present after a successful decode.
    const DecodedPicture* get_last_picture() const;
    std::size_t stored_pictures() const { return pictures_.size(); }

private:
    void cleanup_buffers();

    std::uint32_t decoder_modes_;
    std::optional<DecodedPicture> disposable_;
    std::map<std::uint16_t, DecodedPicture> pictures_;
    std::optional<std::uint16_t> last_picture_;
    std::optional<std::uint16_t> reference_picture_;
    // Pictures no longer kept, whose planes the next picture reuses.
    std::vector<DecodedPicture> spare_;
    // Working storage reused from picture to picture.
    DctBlock mb_blocks_[6];
    DctBlock::Kind mb_kinds_[6] = {};
    std::vector<std::array<types::MotionVector, 4>> mvs_;
};

// Vector reconstruction of one component from predictor and difference.
std::int16_t mv_decode_component(std::uint32_t options, bool has_plusptype, std::optional<std::uint8_t> range,
                                 std::uint32_t size, bool horizontal, std::int16_t predictor, std::int16_t difference);

// The Annex J strength for a quantizer.
std::uint8_t deblocking_strength(std::uint8_t quantizer);

}  // namespace h263_decoder::decoder
