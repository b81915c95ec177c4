#pragma once
// What the display list asks of the kinds whose rules live above it: movie
// clips, both button kinds, text fields and morph shapes (the timelines
// answer, `pennon_timeline::install_timelines`). A player holds one set,
// given with PlayerBuilder::with_display_kinds; a kind left out answers as a
// kind without rules of its own. The display list's types are only named
// here, so the core keeps off its library.
#include <cstdint>
#include <memory>
#include <optional>

#include "render/matrix.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {
class DisplayObject;
struct ClipEvent;
struct Avm2MousePick;
}  // namespace pennon_display

namespace pennon_core {

struct UpdateContext;

namespace kinds {
using pennon_display::Avm2MousePick;
using pennon_display::ClipEvent;
using pennon_display::DisplayObject;
// A point in stage twips.
using Point = swf::Point<swf::Twips>;
}  // namespace kinds

class MovieClipRules {
public:
    virtual ~MovieClipRules() = default;
    virtual bool dispatch(UpdateContext& ctx, const kinds::DisplayObject& clip, const kinds::ClipEvent& event) = 0;
    virtual bool is_button_mode(UpdateContext& ctx, const kinds::DisplayObject& clip) = 0;
    // Focusable: not a root; in button mode, or by its AVM1 "focusEnabled".
    virtual bool is_focusable(UpdateContext& ctx, const kinds::DisplayObject& clip) {
        return is_button_mode(ctx, clip);
    }
    // Whether an AVM1 clip's children join the tab order ("tabChildren").
    virtual bool is_tab_children_avm1(UpdateContext& ctx, const kinds::DisplayObject& clip) { return true; }
    // An ActionScript 3 clip's `enabled` and `useHandCursor` (both true when
    // a clip is made).
    virtual bool as3_enabled(const kinds::DisplayObject& clip) { return true; }
    virtual bool as3_use_hand_cursor(const kinds::DisplayObject& clip) { return true; }
    // The AVM1 pick among its children.
    virtual std::optional<kinds::DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const kinds::DisplayObject& clip,
                                                                kinds::Point point, bool require_button_mode) = 0;
    // The AS3 pick, with the matrix to use for the clip.
    virtual kinds::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const kinds::DisplayObject& clip,
                                                 kinds::Point point, bool require_button_mode,
                                                 const pennon_render::Matrix& matrix) = 0;
    // The clip's own steps of an AVM1 unload, after its children's.
    virtual void avm1_unload(UpdateContext& ctx, const kinds::DisplayObject& clip) = 0;
};

class Avm1ButtonRules {
public:
    virtual ~Avm1ButtonRules() = default;
    virtual bool dispatch(UpdateContext& ctx, const kinds::DisplayObject& button, const kinds::ClipEvent& event) = 0;
    virtual void post_instantiation(UpdateContext& ctx, const kinds::DisplayObject& button) = 0;
};

class Avm2ButtonRules {
public:
    virtual ~Avm2ButtonRules() = default;
    virtual bool dispatch(UpdateContext& ctx, const kinds::DisplayObject& button, const kinds::ClipEvent& event) = 0;
    virtual bool enabled(const kinds::DisplayObject& button) = 0;
    virtual bool use_hand_cursor(const kinds::DisplayObject& button) = 0;
    // The frame-construction phase: its states, its object.
    virtual void construct_frame(UpdateContext& ctx, const kinds::DisplayObject& button) = 0;
    virtual kinds::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const kinds::DisplayObject& button,
                                                 kinds::Point point, bool require_button_mode) = 0;
};

class EditTextRules {
public:
    virtual ~EditTextRules() = default;
    virtual bool dispatch(UpdateContext& ctx, const kinds::DisplayObject& field, const kinds::ClipEvent& event) = 0;
    virtual bool is_editable(const kinds::DisplayObject& field) = 0;
    virtual bool is_selectable(const kinds::DisplayObject& field) = 0;
    // Link text under the pointer the pointer state last saw.
    virtual bool link_under_pointer(UpdateContext& ctx, const kinds::DisplayObject& field) = 0;
    // Losing the focus commits the composition, forgets the caret area told
    // to the host and, outside ActionScript 3, the selection.
    virtual void focus_lost(UpdateContext& ctx, const kinds::DisplayObject& field) = 0;
    // Gaining it tells the host whether its input method may be used, with
    // the caret area, and keeps the area sent.
    virtual void focus_gained(UpdateContext& ctx, const kinds::DisplayObject& field) = 0;
    virtual void select_all(const kinds::DisplayObject& field) = 0;
    // The field's own text-focus state, which draws its caret and selection;
    // it follows the has-focus flag.
    virtual void set_text_focus(const kinds::DisplayObject& field, bool on) = 0;
    virtual std::optional<kinds::DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const kinds::DisplayObject& field,
                                                                kinds::Point point, bool require_button_mode) = 0;
    virtual kinds::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const kinds::DisplayObject& field,
                                                 kinds::Point point, bool require_button_mode) = 0;
};

class MorphShapeRules {
public:
    virtual ~MorphShapeRules() = default;
    // The shape at its ratio, at a point of its own space (`local` maps
    // stage space into it).
    virtual bool local_hit(const kinds::DisplayObject& morph, kinds::Point point,
                           const pennon_render::Matrix& local) = 0;
    // A new ratio from PlaceObject, on placement and move.
    virtual void set_ratio(const kinds::DisplayObject& morph, std::uint16_t ratio) = 0;
};

struct DisplayKinds {
    std::unique_ptr<MovieClipRules> movie_clip;
    std::unique_ptr<Avm1ButtonRules> avm1_button;
    std::unique_ptr<Avm2ButtonRules> avm2_button;
    std::unique_ptr<EditTextRules> edit_text;
    std::unique_ptr<MorphShapeRules> morph_shape;
};

}  // namespace pennon_core
