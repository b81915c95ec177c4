#pragma once
// Shape twins: the CPU side's shapes keep their source (an owned copy of the
// distilled shape and the bitmaps its fills use) so that the GPU side can
// register them when frames go there.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "render/backend.hpp"
#include "render/shape_keep.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/gpu_side/gpu_side.hpp"
#include "render/software/hybrid/twins/gpu_copy.hpp"

namespace pennon_render_software::hybrid {

// The shape's kept source.
using OwnedShape = std::shared_ptr<const pennon_render::CachedShape>;

struct ShapeBitmap {
    pennon_render::BitmapHandle handle;
    std::uint16_t id = 0;
    pennon_render::BitmapExtent size;
};

struct ShapeTwin {
    OwnedShape owned;
    float scale = 1.0f;
    std::vector<ShapeBitmap> bitmaps;
    std::uint64_t last_frame = 0;
    std::optional<std::pair<std::uint64_t, GpuCopy>> twin;
};

// The source of a shape's bitmaps while the GPU side registers its twin: the
// bitmaps' twins by id.
class TwinSource final : public pennon_render::BitmapSource {
public:
    TwinSource(const std::vector<ShapeBitmap>& bitmaps, GpuSide& side) : bitmaps_(bitmaps), side_(side) {}
    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t id) override;
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t id, pennon_render::BitmapBackend&) override;

private:
    const std::vector<ShapeBitmap>& bitmaps_;
    GpuSide& side_;
};

// The bitmaps of shapes' fills a walk over a list found with current twins,
// each at the version it was found at: the next shape filled with one doesn't
// ask its twin again while the version holds (a list's shapes mostly share a
// few bitmaps). Lives for one walk.
class BitmapsSeen {
public:
    // Whether `handle` was seen with a current twin at its present version.
    bool current(const pennon_render::BitmapHandle& handle) const noexcept;
    // Notes `bitmap` (the CPU bitmap behind `handle`) with a current twin made
    // for `version`.
    void note(const pennon_render::BitmapHandle& handle, const SoftBitmap& bitmap, std::uint64_t version) noexcept;

private:
    struct Seen {
        const pennon_render::BitmapHandleImpl* handle = nullptr;
        const SoftBitmap* bitmap = nullptr;
        std::uint64_t version = 0;
    };
    std::array<Seen, 4> seen_{};
    std::uint8_t next_ = 0;
};

// Records the source of a shape the CPU side registered (an earlier record is
// released). Bitmaps are looked up once per id.
void keep_shape_source(const pennon_render::ShapeHandle& cpu_shape, const pennon_render::DistilledShape& shape,
                       pennon_render::BitmapSource& bitmaps, pennon_render::RenderBackend& backend, float scale);
// The shape's twin on this side, made when missing, its fills' bitmaps' twins
// kept current (those in `seen` skipped); none for a shape of another renderer
// or one without a kept source. Drawing thread only.
std::optional<pennon_render::ShapeHandle> twin_shape(GpuSide& side, const pennon_render::ShapeHandle& handle,
                                                     BitmapsSeen* seen = nullptr);
// Asks the memory of a shape's twin ahead of `twin_shape`, a step at a time
// (the shape, then its record, then the GPU's shape), so that a list's walk
// doesn't wait on each. Drawing thread only.
enum class WarmStep : std::uint8_t { Shape, Record, Gpu };
void warm_shape_twin(const pennon_render::ShapeHandleImpl* shape, WarmStep step);
// A CPU shape with a kept source but no twin of this side.
bool twin_shape_missing(const pennon_render::ShapeHandle& handle, std::uint64_t side_id);

}  // namespace pennon_render_software::hybrid
