/*
 * Builds clips as strip lists and keeps them so that they can be built again under another shift.
 * ClipContext lays the strips and coverage of its clips end to end in one storage, and a stack
 * entry holds where its clip begins, so the innermost clip is the tail of both lists. Since a clip
 * is cut by its parent as it is pushed, that tail alone stands for the whole stack. ClipState
 * copies the path and settings of each push beside the context, and a frame change or rebuild
 * replays these records in order.
 */
#include "strata/common/clip.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "strata/common/strip_union.hpp"

namespace strata_common {

void ClipContext::push_clip(std::span<const curve::PathEl> path, StripGenerator& gen, FillRule fill_rule,
                            const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold) {
    temp_storage.clear();
    const std::optional<ClipRef> parent = active();
    // A nested clip cannot show anything outside its parent, so the parent's box is enough for
    // culling. Without a parent the whole target counts.
    const RectU16 cull = parent ? parent->bbox : RectU16{0, 0, gen.width, gen.height};
    gen.flatten(path, transform, cull);
    // The parent's spans point into storage while the result goes to temp_storage. Storage must
    // not grow before this call is done, because growth could move the strips being read;
    // push_temp appends afterwards.
    gen.generate_with_clip(aliasing_threshold, temp_storage, fill_rule, parent);
    push_temp();
}

void ClipContext::push_clip_parts(std::span<const curve::PathEl> path, std::span<const ClipPart> parts,
                                  StripGenerator& gen, const curve::Affine& transform,
                                  std::optional<std::uint8_t> aliasing_threshold) {
    // A single part takes the whole path, whatever its element count says, and an empty part list
    // means one non-zero fill.
    if (parts.size() <= 1) {
        push_clip(path, gen, parts.empty() ? FillRule::NonZero : parts[0].fill_rule, transform, aliasing_threshold);
        return;
    }
    const std::optional<ClipRef> parent = active();
    const RectU16 cull = parent ? parent->bbox : RectU16{0, 0, gen.width, gen.height};
    std::vector<StripStorage> pieces;
    pieces.reserve(parts.size());
    std::size_t at = 0;
    for (const ClipPart& part : parts) {
        // The count is cut to what is left of the path, so at never passes its end. With parts of
        // 3 and 5 elements over a path of 6, the second part gets 3.
        const std::size_t n = std::min<std::size_t>(part.elements, path.size() - at);
        gen.flatten(path.subspan(at, n), transform, cull);
        at += n;
        StripStorage piece;
        // Parts are generated without the parent, which is applied once to their union further
        // down.
        gen.generate_with_clip(aliasing_threshold, piece, part.fill_rule, std::nullopt);
        if (piece.strips.size() > 1) pieces.push_back(std::move(piece));
    }
    // In pairs, so that many parts take the logarithm of their number in passes.
    while (pieces.size() > 1) {
        // Five pieces become three, then two, then one; the odd piece at the end moves on to the
        // next round unchanged.
        std::vector<StripStorage> next;
        next.reserve(pieces.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
            StripStorage both;
            unite({pieces[i].strips, pieces[i].alphas}, {pieces[i + 1].strips, pieces[i + 1].alphas}, both);
            next.push_back(std::move(both));
        }
        if (pieces.size() % 2 == 1) next.push_back(std::move(pieces.back()));
        pieces = std::move(next);
    }
    temp_storage.clear();
    // If no piece is left, temp_storage stays empty and an empty clip is still pushed. It hides
    // everything below it, and each push keeps its matching pop.
    if (!pieces.empty()) {
        if (parent) intersect(gen.level, parent->path, {pieces[0].strips, pieces[0].alphas}, temp_storage);
        else temp_storage = std::move(pieces[0]);
    }
    push_temp();
}

void ClipContext::push_temp() {
    // An empty clip gets the all-zero box, which then becomes the cull rectangle of clips nested
    // in it.
    const RectU16 bbox = util::strip_bbox(temp_storage.strips).value_or(RectU16{});
    // The starts are read before appending, since they are the old ends of the lists and pop_clip
    // cuts back to them.
    const std::size_t strip_start = storage.strips.size();
    const std::size_t alpha_start = storage.alphas.size();
    storage.strips.insert(storage.strips.end(), temp_storage.strips.begin(), temp_storage.strips.end());
    storage.alphas.insert(storage.alphas.end(), temp_storage.alphas.begin(), temp_storage.alphas.end());
    clip_stack.push_back({static_cast<std::uint32_t>(alpha_start), static_cast<std::uint32_t>(strip_start), bbox});
}

// The stack must not be empty here; ClipState::pop_clip tests that before it calls.
void ClipContext::pop_clip() {
    const ClipData top = clip_stack.back();
    clip_stack.pop_back();
    storage.strips.resize(top.strip_start);
    storage.alphas.resize(top.alpha_start);
}

// The spans view storage directly and hold until the next push, pop or clear. They run to the end
// of the lists, which is right for the top entry alone.
std::optional<ClipRef> ClipContext::active() const {
    if (clip_stack.empty()) return std::nullopt;
    const ClipData& top = clip_stack.back();
    std::span<const Strip> strips(storage.strips);
    std::span<const std::uint8_t> alphas(storage.alphas);
    strips = top.strip_start <= strips.size() ? strips.subspan(top.strip_start) : std::span<const Strip>{};
    alphas = top.alpha_start <= alphas.size() ? alphas.subspan(top.alpha_start) : std::span<const std::uint8_t>{};
    return ClipRef{{strips, alphas}, top.bbox};
}

void ClipContext::clear() {
    storage.clear();
    temp_storage.clear();
    clip_stack.clear();
}

void ClipState::push_clip(std::span<const curve::PathEl> path, StripGenerator& gen, FillRule fill_rule,
                          const curve::Affine& transform, std::optional<std::uint8_t> aliasing_threshold) {
    const std::size_t start = path_elements.size();
    path_elements.insert(path_elements.end(), path.begin(), path.end());
    // The clip's own transform applies first, then the frame's shift.
    const curve::Affine effective = current_shift() * transform;
    context.push_clip(std::span<const curve::PathEl>(path_elements).subspan(start), gen, fill_rule, effective,
                      aliasing_threshold);
    // The transform is recorded without the shift, so that a rebuild can apply a different one.
    // The part range is empty but still starts at the current end of parts, so the resize in
    // pop_clip leaves parts as it is.
    raw_clips.push_back(
        {start, path_elements.size(), fill_rule, parts.size(), parts.size(), transform, aliasing_threshold});
    ++revision;
}

void ClipState::push_clip_parts(std::span<const curve::PathEl> path, std::span<const ClipPart> clip_parts,
                                StripGenerator& gen, const curve::Affine& transform,
                                std::optional<std::uint8_t> aliasing_threshold) {
    const std::size_t start = path_elements.size();
    const std::size_t first_part = parts.size();
    path_elements.insert(path_elements.end(), path.begin(), path.end());
    parts.insert(parts.end(), clip_parts.begin(), clip_parts.end());
    const curve::Affine effective = current_shift() * transform;
    context.push_clip_parts(std::span<const curve::PathEl>(path_elements).subspan(start),
                            std::span<const ClipPart>(parts).subspan(first_part), gen, effective, aliasing_threshold);
    // If clip_parts is empty, the part range is empty too, and a rebuild goes through push_clip
    // with this NonZero rule, just as the context did now.
    raw_clips.push_back(
        {start, path_elements.size(), FillRule::NonZero, first_part, parts.size(), transform, aliasing_threshold});
    ++revision;
}

void ClipState::pop_clip() {
    if (raw_clips.empty() || context.clip_stack.empty()) pennon::panic("clip stack underflowed");
    // The newest record owns the tail of both lists, so cutting at its starts removes exactly its
    // data. This must come before the record itself is dropped.
    parts.resize(raw_clips.back().part_start);
    path_elements.resize(raw_clips.back().path_start);
    raw_clips.pop_back();
    context.pop_clip();
    ++revision;
}

void ClipState::push_frame(const curve::Affine& source_shift, StripGenerator& gen) {
    // The frame goes on the stack before the rebuild, because current_shift() reads the innermost
    // frame.
    frames.push_back({std::move(context), source_shift, revision});
    context = context_pool.take();
    rebuild_context(gen);
}

void ClipState::pop_frame(StripGenerator& gen) {
    if (frames.empty()) pennon::panic("filter clip stack underflow");
    ClipFrame frame = std::move(frames.back());
    // The frame is removed before the rebuild, so that current_shift() is the outer shift again.
    frames.pop_back();
    context_pool.submit(std::move(context));
    context = std::move(frame.parent_context);
    // Pushes and pops both raise revision, so an equal number means the clips are those the saved
    // context was built from. Entering at 7 and doing one push and one pop gives 9, which rebuilds
    // although the clips match again.
    if (revision != frame.clip_revision) rebuild_context(gen);
}

void ClipState::rebuild_context(StripGenerator& gen) {
    context.clear();
    const curve::Affine shift = current_shift();
    // Order matters, as each clip is intersected with the one before it. The calls go to the
    // context and not to this class's own push methods, which would add to raw_clips during the
    // loop and raise revision.
    for (const RawClip& raw : raw_clips) {
        const auto path =
            std::span<const curve::PathEl>(path_elements).subspan(raw.path_start, raw.path_end - raw.path_start);
        if (raw.part_end > raw.part_start) {
            context.push_clip_parts(
                path, std::span<const ClipPart>(parts).subspan(raw.part_start, raw.part_end - raw.part_start), gen,
                shift * raw.transform, raw.aliasing_threshold);
        } else {
            context.push_clip(path, gen, raw.fill_rule, shift * raw.transform, raw.aliasing_threshold);
        }
    }
}

}  // namespace strata_common
