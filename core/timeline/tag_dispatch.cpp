// What each tag does when a timeline is read ahead of playback.
#include "core/timeline/tag_dispatch.hpp"

#include <memory>

#include "base/try.hpp"
#include "core/display/ops.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_tags.hpp"
#include "core/timeline/redefinition.hpp"
#include "core/timeline/tag_dispatch_define.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

using swf::TagCode;
using swf::tag_utils::Error;

}  // namespace

// Reads the id and frame count, registers the sprite as a template, then runs the same preload one
// nesting level deeper on the shared budget. Both reads come before anything is registered, so a
// body too short for its header returns an error and leaves the library as it was.
PreloadTagResult preload_define_sprite(PreloadStep& step, swf::read::Reader& body) {
    auto id = PENNON_TRY(body.read_u16());
    auto frames = PENNON_TRY(body.read_u16());
    // Unbounded nesting would recurse once per level on the native stack.
    if (step.nesting + 1 > kMaxSpriteNesting)
        return std::unexpected(Error::invalid_swf(swf::Error::invalid_data("DefineSprite nested deeper than 32")));

    auto child = std::make_shared<MovieClipShared>();
    // The slice is taken after the two reads, so the child's timeline starts at its first nested
    // tag rather than at the id.
    child->swf = step.shared.swf.to_subslice(body.as_slice());
    child->id = id;
    child->total_frames = frames;
    // Without a library the sprite could not be found again to resume it.
    if (!step.define) return TagFlow::Charge;
    auto& t = *step.define;
    auto tmpl = movie_clip_with_shared(t.ctx.mc, t.movie, child, true);
    tmpl.base_mut().character_id = id;
    if (!t.library.write(t.ctx.mc).register_character(id, pennon_display::character::MovieClip{tmpl}))
        return TagFlow::Stop;

    // Set before the first point where the budget can stop the slice. Both returns below leave it
    // set, so it still names the unfinished sprite; it is cleared only once the nested timeline
    // has been read to its end.
    step.shared.preload_pending_sprite = id;
    // The 4 bytes are the id and the frame count, 2 each. The nested preload gets the same budget
    // for the rest, which is why success returns Continue: Charge would count the body a second
    // time.
    if (step.budget.charge(4)) return TagFlow::Stop;
    if (!preload_timeline(*child, step.budget, step.nesting + 1, step.env)) return TagFlow::Stop;
    step.shared.preload_pending_sprite.reset();
    return TagFlow::Continue;
}

PreloadTagResult dispatch_preload_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code) {
    // Set before any handler runs, because registering a definition passes this offset along with
    // the id.
    if (step.define) step.define->tag_start = definition_offset(step.shared.swf, body);
    // A result from the definition handlers, errors included, is final. The switch below sees a
    // tag only when they return no value, as they do for every tag when there is no define target.
    if (auto defined = dispatch_define_tag(step, body, code)) return *defined;
    switch (code) {
        case TagCode::End: step.shared.end_reached = true; return TagFlow::Stop;
        case TagCode::ShowFrame:
            // The counter stays at its end rather than wrap to 0.
            if (step.shared.preloading_frame != 0xFFFF) ++step.shared.preloading_frame;
            return TagFlow::Charge;
        case TagCode::DefineSprite: return preload_define_sprite(step, body);
        case TagCode::FreeCharacter: {
            auto id = PENNON_TRY(body.read_u16());
            // Without a define target there is no library to free from, yet the tag is charged all
            // the same.
            if (step.define) step.define->library.write(step.define->ctx.mc).free_character(id);
            return TagFlow::Charge;
        }
        default: return dispatch_frame_tag(step, body, code);
    }
}

}  // namespace pennon_timeline
