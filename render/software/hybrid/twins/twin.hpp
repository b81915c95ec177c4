#pragma once
// Bitmap twins: the GPU side's texture of a CPU bitmap, kept inside the bitmap
// and current while it was made by this side for the bitmap's version.
#include <cstdint>
#include <optional>

#include "render/bitmap_handle.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/gpu_side/gpu_side.hpp"
#include "render/software/hybrid/twins/gpu_copy.hpp"

namespace pennon_render_software::hybrid {

struct Twin final : pennon_render_software::Twin {
    Twin(GpuCopy copy, std::uint64_t side, std::uint32_t width, std::uint32_t height, std::uint64_t version,
         std::uint64_t last_frame)
        : copy(std::move(copy)), side(side), width(width), height(height), version(version), last_frame(last_frame) {}
    GpuCopy copy;
    std::uint64_t side;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t version;
    std::uint64_t last_frame;
};

// The GPU texture for a bitmap, made or refilled as needed; none for a handle
// that isn't a CPU bitmap or when no texture could be made.
std::optional<pennon_render::BitmapHandle> twin_bitmap(GpuSide& side, const pennon_render::BitmapHandle& handle);
// A CPU bitmap without a twin of this side.
bool twin_bitmap_missing(const pennon_render::BitmapHandle& handle, std::uint64_t side_id);
// Takes the bitmap's twin out (null when it has none or another kind); put it
// back with `put_twin`. Only the drawing thread makes or changes twins.
std::unique_ptr<Twin> take_twin(SoftBitmap& bitmap);
void put_twin(SoftBitmap& bitmap, std::unique_ptr<Twin> twin);

}  // namespace pennon_render_software::hybrid
