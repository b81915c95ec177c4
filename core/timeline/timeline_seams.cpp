// The movie clips' rules for the display list, and the kinds gathered from
// the files that run them.
#include "core/timeline/timeline_seams.hpp"

#include <memory>

#include "core/display/avm2_pick.hpp"
#include "core/library/static_text_fonts.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/avm2_button.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/clip_events.hpp"
#include "core/timeline/clip_pick.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/qe_stick_game.hpp"

namespace pennon_timeline {
namespace {

using pennon_display::Avm2MousePick;
using pennon_display::ClipEvent;
using pennon_display::Point;

// Connects the display list's virtual calls to the free functions that implement clip behaviour.
// It holds no state of its own: what it answers comes from the clip and the context passed in.
class MovieClipRules final : public pennon_core::MovieClipRules {
public:
    bool dispatch(UpdateContext& ctx, const DisplayObject& clip, const ClipEvent& event) override {
        return clip_event_dispatch(ctx, clip, event);
    }
    bool is_button_mode(UpdateContext& ctx, const DisplayObject& clip) override {
        // The namespace has to be spelled out: inside the class the bare name finds this member,
        // which takes the same arguments and would call itself without end. The same goes for
        // is_focusable and is_tab_children_avm1.
        return pennon_timeline::is_button_mode(ctx, clip);
    }
    bool is_focusable(UpdateContext& ctx, const DisplayObject& clip) override {
        return pennon_timeline::is_focusable(ctx, clip);
    }
    bool is_tab_children_avm1(UpdateContext& ctx, const DisplayObject& clip) override {
        return pennon_timeline::is_tab_children_avm1(ctx, clip);
    }
    bool as3_enabled(const DisplayObject& clip) override {
        const auto* data = clip_data(clip);
        // An object without clip data counts as enabled, and as3_use_hand_cursor falls back to
        // true in the same way.
        return data ? data->as3_enabled : true;
    }
    bool as3_use_hand_cursor(const DisplayObject& clip) override {
        const auto* data = clip_data(clip);
        return data ? data->as3_hand_cursor : true;
    }
    std::optional<DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const DisplayObject& clip, Point point,
                                                 bool require_button_mode) override {
        return movie_clip_pick_avm1(ctx, clip, point, require_button_mode);
    }
    Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const DisplayObject& clip, Point point, bool require_button_mode,
                                  const pennon_render::Matrix& matrix) override {
        return movie_clip_pick_avm2(ctx, clip, point, require_button_mode, matrix);
    }
    void avm1_unload(UpdateContext& ctx, const DisplayObject& clip) override { avm1_unload_clip(ctx, clip); }
};

}  // namespace

// Makes new rule objects on each call and hands over their ownership, so two players don't share
// them.
pennon_core::DisplayKinds make_display_kinds() {
    pennon_core::DisplayKinds kinds;
    kinds.movie_clip = std::make_unique<MovieClipRules>();
    kinds.avm1_button = make_avm1_button_rules();
    kinds.avm2_button = make_avm2_button_rules();
    kinds.edit_text = make_edit_text_rules();
    kinds.morph_shape = make_morph_shape_rules();
    return kinds;
}

// The with_ calls work on the caller's builder, and the reference returned is to that same
// builder, so more settings can be chained after it.
pennon_core::PlayerBuilder& install_timelines(pennon_core::PlayerBuilder& builder) {
    return builder.with_display_kinds(make_display_kinds())
        .with_sticky_panel_game(qe::make_sticky_panel_game())
        .with_timeline_instances(make_timeline_instances())
        .with_static_text_fonts(pennon_library::make_static_text_fonts());
}

// A named rvalue reference is an lvalue, so the inner call picks the overload above and not this
// one. Returning the builder as an rvalue allows install_timelines(PlayerBuilder()).build() in one
// expression; a reference kept beyond that expression would dangle.
pennon_core::PlayerBuilder&& install_timelines(pennon_core::PlayerBuilder&& builder) {
    install_timelines(builder);
    return std::move(builder);
}

}  // namespace pennon_timeline
