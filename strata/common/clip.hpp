#pragma once
// Clip paths: the clip stack of one drawing target (each clip a strip list,
// intersected with its parent when pushed) and the record of pushes that lets
// the stack be rebuilt under another coordinate shift.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/strip.hpp"
#include "strata/common/strip_generator.hpp"

namespace strata_common {

// One part of a clip made of several: the next `elements` path elements,
// filled by their own rule. The clip covers what any part covers.
struct ClipPart {
    std::uint32_t elements = 0;
    FillRule fill_rule = FillRule::NonZero;
};

struct ClipData {
    std::uint32_t alpha_start = 0;
    std::uint32_t strip_start = 0;
    RectU16 bbox;  // all zero when the clip has no strips
};

class ClipContext {
public:
    StripStorage storage;
    StripStorage temp_storage;
    std::vector<ClipData> clip_stack;

    // Generates the clip path's strips under `transform`, intersected with the
    // active clip, and pushes them as the new innermost clip.
    void push_clip(std::span<const curve::PathEl> path, StripGenerator& gen, FillRule fill_rule,
                   const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold);
    // The same for a clip of parts (together `path`): the union of each part's
    // strips under its own rule, intersected with the active clip.
    void push_clip_parts(std::span<const curve::PathEl> path, std::span<const ClipPart> parts, StripGenerator& gen,
                         const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold);
    // Removes the innermost clip and its strips and coverage.
    void pop_clip();
    // The innermost clip (strips and coverage from its starts), if any.
    std::optional<ClipRef> active() const;
    // Empties every list, keeping capacity.
    void clear();

private:
    // Pushes the strips in temp_storage as the innermost clip.
    void push_temp();
};

struct RawClip {
    std::size_t path_start = 0;  // range of ClipState::path_elements
    std::size_t path_end = 0;
    FillRule fill_rule = FillRule::NonZero;
    std::size_t part_start = 0;  // range of ClipState::parts; empty for one path under fill_rule
    std::size_t part_end = 0;
    curve::Affine transform;  // as given, before any shift
    std::optional<std::uint8_t> aliasing_threshold;
};

struct ClipFrame {
    ClipContext parent_context;
    curve::Affine source_shift;
    std::uint64_t clip_revision = 0;
};

// Items given back for reuse.
template <class T>
struct Pool {
    std::vector<T> entries;
    bool clear_on_submit = false;

    T take() {
        if (entries.empty()) return T{};
        T t = std::move(entries.back());
        entries.pop_back();
        return t;
    }
    void submit(T t) {
        if (clear_on_submit) t.clear();
        entries.push_back(std::move(t));
    }
};

class ClipState {
public:
    ClipContext context;
    Pool<ClipContext> context_pool{{}, true};
    std::vector<curve::PathEl> path_elements;
    std::vector<ClipPart> parts;
    std::vector<RawClip> raw_clips;
    std::vector<ClipFrame> frames;
    std::uint64_t revision = 0;

    void push_clip(std::span<const curve::PathEl> path, StripGenerator& gen, FillRule fill_rule,
                   const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold);
    void push_clip_parts(std::span<const curve::PathEl> path, std::span<const ClipPart> parts, StripGenerator& gen,
                         const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold);
    // Stops the program with "clip stack underflowed" when no clip is pushed.
    void pop_clip();
    // Entering a filter layer that shifts coordinates: saves the context and
    // rebuilds a fresh one under the shift.
    void push_frame(const curve::Affine& source_shift, StripGenerator& gen);
    // Leaving it; stops with "filter clip stack underflow" without a frame.
    void pop_frame(StripGenerator& gen);
    // Empties `context` and pushes every recorded clip again under the
    // innermost frame's shift.
    void rebuild_context(StripGenerator& gen);

    curve::Affine current_shift() const {
        return frames.empty() ? curve::Affine::identity() : frames.back().source_shift;
    }
};

}  // namespace strata_common
