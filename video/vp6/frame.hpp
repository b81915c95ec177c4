#pragma once
// Planar picture buffers of the VP6 decoder: the pixel-format vocabulary, the
// allocator, a pool of reference-counted buffers and a writable frame view.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vp6_core {

struct PvPixelChromaton {
    std::uint8_t h_subsample = 0;
    std::uint8_t v_subsample = 0;
    bool is_packed = false;
    std::uint8_t bit_depth = 8;
    std::uint8_t bit_shift = 0;
    std::uint8_t plane_index = 0;
    std::uint8_t element_step = 1;

    bool operator==(const PvPixelChromaton&) const = default;
    std::size_t plane_width(std::size_t w) const { return (w + (std::size_t{1} << h_subsample) - 1) >> h_subsample; }
    std::size_t plane_height(std::size_t h) const { return (h + (std::size_t{1} << v_subsample) - 1) >> v_subsample; }
    std::size_t line_size(std::size_t w) const;
};

enum class ColorModel : std::uint8_t { Yuv };

struct PvPixelFormaton {
    ColorModel model = ColorModel::Yuv;
    std::uint8_t components = 0;
    std::array<std::optional<PvPixelChromaton>, 5> comp_info{};
    std::uint8_t elem_size = 1;
    bool be = false;
    bool alpha = false;
    bool palette = false;

    bool operator==(const PvPixelFormaton&) const = default;
};

// Planar 4:2:0, and the same with a full-size alpha plane.
PvPixelFormaton yuv420_format();
PvPixelFormaton yuva420_format();

struct PictureInfo {
    std::size_t width = 0;
    std::size_t height = 0;
    bool flip = false;
    PvPixelFormaton format;

    bool operator==(const PictureInfo&) const = default;
};

enum class AllocatorError : std::uint8_t { TooLargeDimensions, FormatError };
std::string_view allocator_error_name(AllocatorError e);

// One picture: all planes in one byte vector, with each plane's offset and stride.
struct PvVideoBuffer {
    std::vector<std::uint8_t> data;
    PictureInfo info;
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> strides;

    std::size_t offset(std::size_t component) const { return component < offsets.size() ? offsets[component] : 0; }
    std::size_t stride(std::size_t component) const { return component < strides.size() ? strides[component] : 0; }
};

using PvBufferRef = std::shared_ptr<PvVideoBuffer>;

enum class PictureBufferKind : std::uint8_t { Video, Video16, Video32, VideoPacked };
struct AllocatedPicture {
    PictureBufferKind kind = PictureBufferKind::Video;
    PvBufferRef buffer;  // the 8-bit kinds only; the wider kinds are sized but not kept
};

// The byte count a buffer for `info` takes, or the allocator's error.
std::expected<std::size_t, AllocatorError> video_buffer_size(const PictureInfo& info);
std::expected<AllocatedPicture, AllocatorError> alloc_video_buffer(const PictureInfo& info);

class PvVideoBufferPool {
public:
    // Fills the pool to its target size with buffers for `info`. Large fills ask
    // memory admission first; a refusal is TooLargeDimensions.
    std::expected<void, AllocatorError> prealloc_video(const PictureInfo& info);
    // A buffer held by nobody but the pool.
    PvBufferRef get_free();
    // A free buffer overwritten with `source`'s bytes.
    PvBufferRef get_copy(const PvVideoBuffer& source);
    void release_all() { pool_.clear(); }
    void set_extra_count(std::size_t n) { extra_count_ = n; }
    std::size_t target_size() const { return base_count_ + extra_count_; }
    std::size_t size() const { return pool_.size(); }

private:
    std::vector<PvBufferRef> pool_;
    std::size_t base_count_ = 0;
    std::size_t extra_count_ = 0;
};

// A writable view of one buffer's planes.
struct PvSimpleVideoFrame {
    std::array<std::size_t, 4> width{};
    std::array<std::size_t, 4> height{};
    std::array<std::size_t, 4> stride{};
    std::array<std::size_t, 4> offset{};
    bool flip = false;
    std::size_t components = 0;
    std::span<std::uint8_t> data;

    static std::optional<PvSimpleVideoFrame> from_video_buf(PvVideoBuffer& buffer);
};

}  // namespace vp6_core
