#pragma once
// Morph shapes: a DefineMorphShape's start and end shapes, and the blended
// shape of each ratio (a frame), made on first need and kept in the shared
// definition with the meshes the renderer made for it.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/display/tessellation_cache.hpp"
#include "render/backend.hpp"
#include "render/matrix.hpp"
#include "render/shape_handle.hpp"
#include "swf/types/morph_shape.hpp"
#include "swf/types/shape.hpp"

namespace pennon_timeline {

// The start and end weights of a ratio (0 shows the start, 65535 the end).
struct MorphWeights {
    float w0 = 1.0f;
    float w1 = 0.0f;
    static MorphWeights of(std::uint16_t ratio);
};

// Twips blended, rounded half away from zero, saturated (NaN gives 0).
std::int32_t blend_point(std::int32_t p, std::int32_t q, MorphWeights w);
// 16.16 matrix terms blended in fixed point, wrapping as 32-bit values do.
std::int32_t blend_fixed(std::int32_t p, std::int32_t q, MorphWeights w);
// Colour channels and gradient ratios: clamped, truncated.
std::uint8_t blend_byte(std::uint8_t p, std::uint8_t q, MorphWeights w);

// Fills of different kinds log a warning and give the start fill.
swf::types::FillStyle lerp_fill(const swf::types::FillStyle& start, const swf::types::FillStyle& end, float w0,
                                float w1);
swf::types::Gradient lerp_gradient(const swf::types::Gradient& start, const swf::types::Gradient& end, float w0,
                                   float w1);
// The blended records: two cursors and two pens over the start and end
// records; the walk ends with the shorter list.
std::vector<swf::types::ShapeRecord> blend_records(const std::vector<swf::types::ShapeRecord>& start,
                                                   const std::vector<swf::types::ShapeRecord>& end, MorphWeights w);

struct MorphFrame {
    swf::types::Shape shape;
    // Render data: the frame's meshes per drawing scale. A full cache of a
    // frame never tessellates again for quality.
    mutable pennon_display::TessellationCache meshes{true};
};

class MorphShapeShared {
public:
    // Frames kept at most; the least recently used goes first.
    static constexpr std::size_t MAX_FRAMES = 256;

    static std::shared_ptr<MorphShapeShared> from_tag(swf::types::DefineMorphShape tag);

    std::uint16_t id() const { return tag_.id; }
    const swf::types::MorphShape& start() const { return tag_.start; }
    const swf::types::MorphShape& end() const { return tag_.end; }

    // The frame of a ratio, made if absent. Holding the pointer keeps the
    // frame alive even when the bound evicts it.
    std::shared_ptr<const MorphFrame> get_frame(std::uint16_t ratio);
    // The frame when it was made, without making it.
    std::shared_ptr<const MorphFrame> find_frame(std::uint16_t ratio) const;
    std::size_t frame_count() const { return frames_.size(); }

    // Registers the frame's shape at a drawing scale and keeps the mesh in the
    // frame, unless the renderer missed a bitmap the fills use.
    pennon_render::ShapeHandle make(pennon_render::RenderBackend& backend, pennon_render::BitmapSource& bitmaps,
                                    const MorphFrame& frame, float scale, std::uint32_t clock) const;
    // The release pass: meshes not drawn since the last pass go. Returns the
    // number of meshes dropped.
    std::size_t release_unused();
    // Every kept frame but the one of `ratio`.
    template <class F>
    void for_each_other_frame(std::uint16_t ratio, F&& f) const {
        for (const auto& [r, slot] : frames_)
            if (r != ratio) f(*slot.frame);
    }

private:
    struct Slot {
        std::shared_ptr<MorphFrame> frame;
        std::list<std::uint16_t>::iterator order;
    };
    explicit MorphShapeShared(swf::types::DefineMorphShape tag) : tag_(std::move(tag)) {}
    std::shared_ptr<MorphFrame> build(std::uint16_t ratio) const;

    swf::types::DefineMorphShape tag_;
    std::unordered_map<std::uint16_t, Slot> frames_;
    // Most recently used first.
    std::list<std::uint16_t> order_;
};

// The frame at `ratio` tested at a point of the morph's own space (`local`
// maps stage space into it); a ratio never made logs and misses, as hit
// tests never make frames.
bool morph_local_hit(const MorphShapeShared& shared, std::uint16_t ratio, swf::Point<std::int32_t> point,
                     const pennon_render::Matrix& local);

}  // namespace pennon_timeline
