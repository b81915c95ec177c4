#pragma once
// The meshes of one shape definition (or one morph frame) at up to four drawing
// scales, shared by every instance, and each instance's choice that keeps a
// shape whose scale still moves from being tessellated again every frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "render/shape_handle.hpp"

namespace pennon_display {

// How a mesh is being drawn: 0 on the stage, 1 inside a bitmap cache, 2 for
// BitmapData.draw, 3 with strokes forced to be drawn again.
enum class MeshMode : std::uint8_t { Stage = 0, InsideCache = 1, DrawTarget = 2, ForceStrokes = 3 };

// One object's memory of the scales it was drawn at.
struct MeshChoice {
    static constexpr std::uint8_t INITIALISED = 1, GROWING = 2, REVERSED = 4, STEADY = 8, WIDE_STEADY = 16;

    // The scale whose mesh was last chosen; 0 for none.
    float held = 0.0f;
    std::uint16_t steady_scale = 0, wide_scale = 0, turn_scale = 0;
    std::uint16_t steady_since = 0, wide_since = 0;
    std::uint8_t flags = 0;

    // Updates the reference scales; true when the scale has settled.
    bool hold(MeshMode mode, std::uint32_t now, float scale);
    // The stored flags say settled (read without updating).
    bool settled() const { return (flags & STEADY) || ((flags & WIDE_STEADY) && (flags & REVERSED)); }

    // Scales in 16 bits: 2^-8 and up, about three significant digits.
    static std::uint16_t pack(float scale);
    static float unpack(std::uint16_t packed);
};

enum class MeshAnswer : std::uint8_t { Use, Tessellate, TessellateForQuality };

struct MeshLookup {
    MeshAnswer answer = MeshAnswer::Tessellate;
    pennon_render::ShapeHandle handle;  // with Use
};

// One drawing's question to a shape's meshes.
struct MeshRequest {
    MeshMode mode = MeshMode::Stage;
    std::uint32_t now = 0;    // the render's clock, ms
    std::uint32_t frame = 0;  // the render number
    float scale = 1.0f;       // the drawing scale
    bool second_started = false;
};

// The mesh to draw; `strokes_off` when a kept mesh was chosen whose strokes
// drifted (a drawing that records hairlines needs to know).
struct MeshDraw {
    pennon_render::ShapeHandle handle;
    bool strokes_off = false;
};

class TessellationCache {
public:
    static constexpr std::size_t kSlots = 4;

    // `retessellation_blocked`: a full cache never tessellates again for quality
    // (the caches of morph frames).
    explicit TessellationCache(bool retessellation_blocked = false) : retessellation_blocked_(retessellation_blocked) {}

    MeshLookup find_for_object(MeshChoice& choice, MeshMode mode, std::uint32_t now, std::uint32_t frame, float scale,
                               bool may_retessellate);
    void insert(pennon_render::ShapeHandle handle, float scale, std::uint32_t now, float stroke_scale);
    // A mesh at `scale` would draw its strokes visibly off.
    bool strokes_off(std::uint32_t now, float scale) const;
    // Empties the cache when any mesh has to be registered again.
    bool drop_if_remaking();
    // Drops every mesh: what the meshes were made from changed.
    void clear();
    const pennon_render::ShapeHandle& touch_entry(std::size_t index, std::uint32_t now);
    // The release pass: meshes neither inserted nor used since the last pass go;
    // the number that went.
    std::size_t release_unused();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    float scale_at(std::size_t index) const { return entries_[index].scale; }
    const pennon_render::ShapeHandle& handle_at(std::size_t index) const { return entries_[index].handle; }
    std::uint8_t retessellations() const { return retessellations_; }

    // Set by whoever lists this cache for the release pass.
    bool listed = false;

private:
    struct Entry {
        pennon_render::ShapeHandle handle;
        float scale = 0.0f;
        std::uint32_t last_used = 0;
        bool used = false;
    };
    // The occupied slot nearest to `scale` within a factor of 2.
    std::ptrdiff_t best(float scale) const;
    bool stroke_test(std::size_t best, float scale) const;
    bool full_cache_allows(std::uint32_t now) const;
    std::ptrdiff_t index_of_scale(float scale) const;

    std::array<Entry, kSlots> entries_{};
    std::uint8_t count_ = 0;
    float stroke_scale_ = std::numeric_limits<float>::infinity();
    std::uint32_t last_frame_ = 0;
    std::uint32_t run_start_ = 0;
    std::uint8_t retessellations_ = 0;
    bool retessellation_blocked_ = false;
};

}  // namespace pennon_display
