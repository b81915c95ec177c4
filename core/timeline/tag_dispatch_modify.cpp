/*
 * Applies preload tags to characters that are already in the movie's library. The dispatcher picks
 * one handler by tag code, and the handler parses its own body, finds the character by id and
 * writes into the record or object the library holds, so the defining tag has to come first. A
 * parse failure goes back to the caller as an error. An id that is unknown or of the wrong kind
 * leaves the library unchanged and still yields Charge, except for video frames, where it is an
 * error.
 */
#include "core/timeline/tag_dispatch_modify.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/display/kinds.hpp"
#include "core/display/video_object.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/avm2_button_sounds.hpp"
#include "core/timeline/define_target.hpp"
#include "gc/arena.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/text.hpp"
#include "swf/value_types.hpp"

namespace pennon_timeline {
namespace {

using swf::TagCode;
using swf::tag_utils::Error;
namespace ch = pennon_display::character;

constexpr const char* kTagDispatchModifyTarget = "pennon_core::display_object::movie_clip";

// The result is null when the id has no character yet, and each handler tests for that before it
// looks at the kind.
const pennon_display::Character* lookup(const DefineTarget& t, std::uint16_t id) {
    return t.library->character_by_id(id);
}

PreloadTagResult button_cxform(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_button_cxform());
    const auto* c = lookup(t, tag.id);
    if (!c) {
        PENNON_WARN(kTagDispatchModifyTarget, "DefineButtonCxform: Character ID {} doesn't exist", tag.id);
        return TagFlow::Charge;
    }
    const auto* b = std::get_if<ch::Avm1Button>(c);
    if (!b) {
        PENNON_WARN(kTagDispatchModifyTarget, "DefineButtonCxform: Tried to apply on non-button ID {}", tag.id);
        return TagFlow::Charge;
    }
    if (auto& shared = b->object.as<pennon_display::Avm1ButtonRecord>()->shared) {
        auto& records = shared->records;
        // The two lists need not be equally long, and only the common part is changed: with three
        // records and two transforms, the third record keeps the transform it had.
        const auto n = std::min(records.size(), tag.color_transforms.size());
        for (std::size_t i = 0; i < n; ++i) records[i].color_transform = tag.color_transforms[i];
    }
    return TagFlow::Charge;
}

PreloadTagResult button_sound(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_button_sound());
    const auto* c = lookup(t, tag.id);
    if (!c) {
        PENNON_WARN(kTagDispatchModifyTarget, "DefineButtonSound: Character ID {} doesn't exist", tag.id);
        return TagFlow::Charge;
    }
    if (const auto* b = std::get_if<ch::Avm1Button>(c)) {
        set_sounds(b->object, tag);
    } else if (const auto* b2 = std::get_if<ch::Avm2Button>(c)) {
        set_avm2_button_sounds(t.ctx.mc, b2->object, tag);
    } else {
        PENNON_WARN(kTagDispatchModifyTarget, "DefineButtonSound: Tried to apply on non-button ID {}", tag.id);
    }
    return TagFlow::Charge;
}

// Integer division cuts toward zero, so with 20 twips to the pixel 59 becomes 40 and -59 becomes
// -40, not -60. The argument is 64 bits wide so that callers can pass sums and differences of
// 32-bit values without overflow. A result clamped to a 32-bit limit need not be a multiple of 20.
std::int32_t snap_down(std::int64_t v) {
    const std::int64_t snapped = v / swf::Twips::kTwipsPerPixel * swf::Twips::kTwipsPerPixel;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(snapped, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

PreloadTagResult scaling_grid(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_scaling_grid());
    const auto* c = lookup(t, tag.id);
    if (!c) return TagFlow::Charge;  // an unknown id is ignored without a word
    // The character holds one alternative at a time, so at most one of the three tests below sets
    // the target.
    std::optional<pennon_display::DisplayObject> target;
    if (const auto* m = std::get_if<ch::MovieClip>(c)) target = m->object;
    if (const auto* b = std::get_if<ch::Avm1Button>(c)) target = b->object;
    if (const auto* b = std::get_if<ch::Avm2Button>(c)) target = b->object;
    if (!target) {
        PENNON_WARN(kTagDispatchModifyTarget, "DefineScalingGrid for invalid ID {}", tag.id);
        return TagFlow::Charge;
    }
    target->base_mut().rare_mut().scaling_grid = snap_scaling_grid(tag.splitter_rect);
    return TagFlow::Charge;
}

PreloadTagResult csm_text_settings(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_csm_text_settings());
    auto settings = tag;
    // Without advanced rendering the tag's own grid fit, thickness and sharpness are discarded,
    // and both kinds of text below receive these fixed values instead.
    if (!settings.use_advanced_rendering) {
        settings.grid_fit = swf::types::TextGridFit::Pixel;
        settings.thickness = 0;
        settings.sharpness = 0;
    }
    const auto* c = lookup(t, tag.id);
    if (!c) {
        PENNON_WARN(kTagDispatchModifyTarget, "Tried to apply CSMTextSettings to unregistered character ID {}", tag.id);
        return TagFlow::Charge;
    }
    if (const auto* text = std::get_if<ch::Text>(c)) {
        auto& record = text->object.as<pennon_display::StaticTextRecord>().write(t.ctx.mc);
        record.render_settings = settings;
        record.grid_fit = static_cast<std::uint8_t>(settings.grid_fit);
        // A bitmap cached before this tag would still show the text drawn with the earlier
        // settings.
        pennon_display::invalidate_cached_bitmap(text->object);
    } else if (const auto* edit = std::get_if<ch::EditText>(c)) {
        // The template lays its text out again with the settings; instances copy it.
        auto& leaf = edit->object.as<pennon_display::LeafRecord>().write(t.ctx.mc);
        if (leaf.edit_text) {
            pennon_library::Library library(t.ctx);
            pennon_library::LibraryLayoutContext fonts(library, t.library.get(), t.ctx);
            leaf.edit_text->set_render_settings(fonts, settings.use_advanced_rendering ? 1 : 0,
                                                static_cast<std::uint8_t>(settings.grid_fit), settings.thickness,
                                                settings.sharpness);
            // A new layout can change the text's size, so the leaf's copy of the bounds is
            // refreshed from it; otherwise the two would disagree.
            const auto& b = leaf.edit_text->bounds();
            leaf.bounds = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
        }
    } else {
        PENNON_WARN(kTagDispatchModifyTarget, "Tried to apply CSMTextSettings to non-text character ID {}", tag.id);
    }
    return TagFlow::Charge;
}

PreloadTagResult video_frame(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_video_frame());
    const auto* c = lookup(t, tag.stream_id);
    const auto* v = c ? std::get_if<ch::Video>(c) : nullptr;
    // A missing id and a character that is not a video end in the same error, which is returned
    // and not merely logged.
    if (!v) return std::unexpected(Error::preload_video_into_invalid_character(tag.stream_id));
    pennon_display::preload_swf_frame(v->object, tag);
    return TagFlow::Charge;
}

}  // namespace

// Corner and size are cut separately and the far edge is rebuilt from them, so it can differ from
// cutting that edge alone. With x from 30 to 100, the corner becomes 20 and the width 70 becomes
// 60, which puts the right edge at 80, although 100 is already a whole pixel.
pennon_display::Rect snap_scaling_grid(const pennon_display::Rect& r) {
    const std::int64_t x0 = r.x_min.get(), y0 = r.y_min.get();
    const std::int32_t x = snap_down(x0), y = snap_down(y0);
    const std::int32_t w = snap_down(std::int64_t{r.x_max.get()} - x0);
    const std::int32_t h = snap_down(std::int64_t{r.y_max.get()} - y0);
    return pennon_display::Rect{swf::Twips{x}, swf::Twips{snap_down(std::int64_t{x} + w)}, swf::Twips{y},
                                swf::Twips{snap_down(std::int64_t{y} + h)}};
}

std::optional<PreloadTagResult> dispatch_modify_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code) {
    // Without a define target even a modifier code gives none, the same answer as for a code that
    // is not handled here.
    if (!step.define) return std::nullopt;
    auto& t = *step.define;
    switch (code) {
        case TagCode::DefineButtonCxform: return button_cxform(t, body);
        case TagCode::DefineButtonSound: return button_sound(t, body);
        case TagCode::DefineScalingGrid: return scaling_grid(t, body);
        case TagCode::CsmTextSettings: return csm_text_settings(t, body);
        case TagCode::VideoFrame: return video_frame(t, body);
        default: return std::nullopt;
    }
}

}  // namespace pennon_timeline
