// What each tag does when a timeline is read ahead of playback.
#include "core/timeline/tag_dispatch.hpp"

#include <memory>

#include "core/display/ops.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_preparse.hpp"
#include "core/timeline/preload_tags.hpp"
#include "core/timeline/stand_in_library.hpp"

namespace pennon_timeline {
namespace {

using swf::TagCode;
using swf::tag_utils::Error;

TagResult define_shape(PreloadStep& step, swf::read::Reader& body, std::uint8_t version) {
    if (auto ready = take_preparsed_shape(step, body)) {
        auto g = std::make_shared<pennon_display::GraphicShared>();
        g->id = ready->id;
        g->bounds = ready->shape_bounds;
        g->edge_bounds = ready->edge_bounds;
        g->shape = pennon_display::CompactShape::from_tag(step.shared.swf.to_subslice(body.as_slice()), version);
        if (step.library)
            step.library->register_character(g->id, std::shared_ptr<const pennon_display::GraphicShared>(g));
        return TagFlow::Charge;
    }
    auto g = pennon_display::GraphicShared::from_define_shape(step.shared.swf.to_subslice(body.as_slice()), version);
    if (!g) return std::unexpected(Error::invalid_swf(g.error()));
    if (step.library)
        step.library->register_character((*g)->id, std::shared_ptr<const pennon_display::GraphicShared>(*g));
    return TagFlow::Charge;
}

}  // namespace

TagResult preload_define_sprite(PreloadStep& step, swf::read::Reader& body) {
    auto id = body.read_u16();
    if (!id) return std::unexpected(Error::invalid_swf(id.error()));
    auto frames = body.read_u16();
    if (!frames) return std::unexpected(Error::invalid_swf(frames.error()));
    // Unbounded nesting would recurse once per level on the native stack.
    if (step.nesting + 1 > kMaxSpriteNesting)
        return std::unexpected(Error::invalid_swf(swf::Error::invalid_data("DefineSprite nested deeper than 32")));

    auto child = std::make_shared<MovieClipShared>();
    child->swf = step.shared.swf.to_subslice(body.as_slice());
    child->id = *id;
    child->total_frames = *frames;
    child->library_ref = step.shared.library_ref;
    if (!step.library || !step.library->register_character(*id, child)) return TagFlow::Stop;

    step.shared.preload_pending_sprite = *id;
    if (step.budget.charge(4)) return TagFlow::Stop;
    if (!preload_timeline(*child, step.budget, step.nesting + 1, step.env)) return TagFlow::Stop;
    step.shared.preload_pending_sprite.reset();
    return TagFlow::Continue;
}

TagResult dispatch_preload_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code) {
    switch (code) {
        case TagCode::End: step.shared.end_reached = true; return TagFlow::Stop;
        case TagCode::ShowFrame: ++step.shared.preloading_frame; return TagFlow::Charge;
        case TagCode::DefineSprite: return preload_define_sprite(step, body);
        case TagCode::DefineShape: return define_shape(step, body, 1);
        case TagCode::DefineShape2: return define_shape(step, body, 2);
        case TagCode::DefineShape3: return define_shape(step, body, 3);
        case TagCode::DefineShape4: return define_shape(step, body, 4);
        default:
            // Labels, scripts, exports, imports, sound and the other tags
            // that define no character; the rest are charged without effect.
            return dispatch_frame_tag(step, body, code);
    }
}

}  // namespace pennon_timeline
