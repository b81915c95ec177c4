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

struct DecodedPicture {
    types::Picture header;
    types::SourceFormat format;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The luma plane, then the Cb and the Cr plane, back to back: a YUV 4:2:0
    // picture as the renderer takes it.
    std::vector<std::uint8_t> planes;
    std::uint32_t chroma_samples_per_row() const { return (width + 1) / 2; }
    std::size_t luma_size() const { return std::size_t{width} * height; }
    std::size_t chroma_size() const { return std::size_t{chroma_samples_per_row()} * ((height + 1) / 2); }
    std::span<std::uint8_t> luma() { return std::span(planes).first(luma_size()); }
    std::span<std::uint8_t> chroma_b() { return std::span(planes).subspan(luma_size(), chroma_size()); }
    std::span<std::uint8_t> chroma_r() { return std::span(planes).subspan(luma_size() + chroma_size(), chroma_size()); }
    std::span<const std::uint8_t> luma() const { return std::span(planes).first(luma_size()); }
    std::span<const std::uint8_t> chroma_b() const { return std::span(planes).subspan(luma_size(), chroma_size()); }
    std::span<const std::uint8_t> chroma_r() const {
        return std::span(planes).subspan(luma_size() + chroma_size(), chroma_size());
    }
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
    parser::Block block_;
};

// Vector reconstruction of one component from predictor and difference.
std::int16_t mv_decode_component(std::uint32_t options, bool has_plusptype, std::optional<std::uint8_t> range,
                                 std::uint32_t size, bool horizontal, std::int16_t predictor, std::int16_t difference);

// The Annex J strength for a quantizer.
std::uint8_t deblocking_strength(std::uint8_t quantizer);

}  // namespace h263_decoder::decoder
