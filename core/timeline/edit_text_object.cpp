/*
 * Joins text fields on the display list to the player's input, mouse picks, focus and input
 * method. An input event goes from edit_text_input to the focused field, where edit_text_input_to
 * runs the edit with the fonts of the field's movie and a FieldHost that carries script events and
 * clipboard access. Afterwards the new bounds are copied to the display record and the host is
 * told when the caret area moved. Clip events, picks and focus changes arrive through
 * EditTextRules. Presses read the pointer from the shared mouse state, so note_pointer_position
 * has to run before them.
 */
#include "core/timeline/edit_text_object.hpp"

#include <array>
#include <mutex>

#include "base/log.hpp"
#include "core/display/avm2_pick.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/stage/stage_settings.hpp"
#include "core/text/edit_host.hpp"
#include "core/text/edit_text.hpp"
#include "swf/value_types.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {

namespace {

using pennon_display::ClipEvent;
using pennon_display::ClipEventKind;
using pennon_display::InteractiveObject;
using pennon_display::Point;
using pennon_text::EditTextData;
using pennon_text::EditTextFlag;
namespace ie = pennon_core::input_event;

std::string field_utf8(pennon_wstr::WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// Fonts of the field's own movie.
struct FieldFonts {
    // The order of these members matters: they are initialised as declared, and layout is built
    // from library and movie, so both must stay above it.
    pennon_library::Library library;
    std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie;
    pennon_library::LibraryLayoutContext layout;

    FieldFonts(UpdateContext& ctx, const DisplayObject& o)
        : library(ctx),
          movie(library.library_for_movie(o.base().movie)),
          layout(library, movie ? movie->get() : nullptr, ctx) {}
};

// What editing tells the player, for one field.
class FieldHost final : public pennon_text::EditHost {
public:
    FieldHost(UpdateContext& ctx, const DisplayObject& o) : ctx_(ctx), o_(o) {}

    // False only when a listener cancelled the textInput event. An AVM1 field, or one without a
    // script object, has nobody to ask and answers true.
    bool text_input_event(pennon_wstr::WStr text) override {
        const auto object = pennon_display::avm2_object(o_);
        if (!object || !o_.base().is_action_script_3()) return true;
        pennon_core::ScriptEvent e;
        e.family = pennon_core::ScriptEvent::Family::Text;
        e.type = "textInput";
        e.bubbles = true;
        e.cancelable = true;
        e.text = field_utf8(text);
        return !ctx_.avm2.dispatch_event(ctx_, object, o_.erase(), e).cancelled;
    }
    bool clipboard_available() override { return ctx_.ui.clipboard_available(); }
    std::string clipboard_content() override { return ctx_.ui.clipboard_content(); }
    void set_clipboard_content(std::string s) override { ctx_.ui.set_clipboard_content(std::move(s)); }
    void text_changed() override {
        if (o_.base().is_action_script_3()) {
            const auto object = pennon_display::avm2_object(o_);
            if (!object) return;
            pennon_core::ScriptEvent e;
            e.family = pennon_core::ScriptEvent::Family::Plain;
            e.type = "change";
            e.bubbles = true;
            (void)ctx_.avm2.dispatch_event(ctx_, object, o_.erase(), e);
            return;
        }
        const auto object = pennon_display::avm1_object(o_);
        if (!object) return;
        // The binding is propagated before the broadcast, so that an onChanged handler reading the
        // bound variable finds it up to date.
        ctx_.avm1.propagate_text_binding(ctx_, o_.erase());
        const pennon_core::ScriptValue args[] = {std::string("onChanged"), object};
        (void)ctx_.avm1.call_method(ctx_, object, "broadcastMessage", args);
    }
    void invalidate_cached_bitmap() override { pennon_display::invalidate_cached_bitmap(o_); }

private:
    UpdateContext& ctx_;
    DisplayObject o_;
};

// The display list keeps the field's bounds for its own walks.
void sync_bounds(UpdateContext& ctx, const DisplayObject& o, EditTextData& field) {
    // Both sides count in twips, so the numbers are wrapped and not scaled. Until this copy is
    // made the display record holds the box from before the edit, which is why the edits in
    // focus_lost and edit_text_input_to are followed by this call.
    const auto& b = field.bounds();
    auto& leaf = o.as<pennon_display::LeafRecord>().write(ctx.mc);
    leaf.bounds = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
}

std::optional<std::size_t> index_at_stage_point(const DisplayObject& o, EditTextData& field, Point at) {
    const auto local = pennon_display::global_to_local(o, at);
    // A point that has no place in the field's own space gives no index, which differs from index
    // 0, the start of the text.
    if (!local) return std::nullopt;
    return field.local_position_to_index(local->x.value, local->y.value);
}

bool starts_with_ci(pennon_wstr::WStr s, std::string_view prefix) {
    // Checked first, so that the slice below stays within the string.
    if (s.len() < prefix.size()) return false;
    const pennon_wstr::WStr p = pennon_wstr::WStr::from_latin1(prefix);
    return pennon_wstr::ops::str_eq_ignore_case(s.slice(0, static_cast<std::uint32_t>(prefix.size())), p);
}

// "event:" links reach AS3 listeners; "asfunction:" links are the AVM1
// machine's; any other goes to the navigator.
void open_url(UpdateContext& ctx, const DisplayObject& o, const pennon_text::PressedLink& link) {
    const pennon_wstr::WStr url = link.url.as_wstr();
    // The prefix has 11 characters, so a length above 10 leaves room for it. For "asfunction:go,1"
    // the call handed on is "go,1", as UTF-16 units, together with the whole address as UTF-8.
    if (url.len() > 10 && starts_with_ci(url, "asfunction:")) {
        const auto parent = o.base().parent;
        // The link is followed on the field's parent. A field without a parent, or with an
        // ActionScript 3 one, drops the link here and it does not reach the navigator.
        if (!parent || parent->base().is_action_script_3()) return;
        const pennon_wstr::WStr call = url.slice_from(11);
        std::vector<std::uint16_t> units(call.len());
        for (std::uint32_t i = 0; i < call.len(); ++i) units[i] = call.at(i);
        ctx.avm1.follow_asfunction_link(ctx, parent->erase(), units, field_utf8(url));
        return;
    }
    if (url.len() >= 6 && starts_with_ci(url, "event:")) {
        const auto object = pennon_display::avm2_object(o);
        // An "event:" link without an object to receive it ends here too. With one, "event:more"
        // sends a link event whose text is "more".
        if (!object) return;
        pennon_core::ScriptEvent e;
        e.family = pennon_core::ScriptEvent::Family::Text;
        e.type = "link";
        e.bubbles = true;
        e.text = field_utf8(url.slice_from(6));
        (void)ctx.avm2.dispatch_event(ctx, object, o.erase(), e);
        return;
    }
    ctx.navigator.navigate_to_url(field_utf8(url), field_utf8(link.target.as_wstr()), std::nullopt);
}

void refresh_ime_area(UpdateContext& ctx, const DisplayObject& o, EditTextData& field);

bool dispatch(UpdateContext& ctx, const DisplayObject& o, const ClipEvent& event) {
    EditTextData* field = edit_text_of(o);
    if (!field) return false;
    if (event.kind == ClipEventKind::Press) {
        // The press is placed by the mouse state's pointer and not by the event. A pointer that
        // maps to no index is still passed to press_at, as an empty index.
        const auto& ms = pennon_display::mouse_state(ctx);
        const Point at{swf::Twips{ms.pointer_x}, swf::Twips{ms.pointer_y}};
        const auto index = index_at_stage_point(o, *field, at);
        const auto link = field->press_at(index, event.index);
        pennon_display::invalidate_cached_bitmap(o);
        refresh_ime_area(ctx, o, *field);
        // Following a link can run script that changes the field or takes it away, so it comes
        // after the last use of field.
        if (link) open_url(ctx, o, *link);
        return true;
    }
    if (event.kind == ClipEventKind::MouseWheel) {
        // An amount that is not in lines is divided by 100: 300 scrolls by 3 lines, and 50 by half
        // a line.
        const double lines = event.delta.unit == pennon_core::MouseWheelDelta::Unit::Lines ? event.delta.amount
                                                                                           : event.delta.amount / 100;
        // A wheel turn that scrolls nothing, as at the end of the text, is reported as not
        // handled, and neither a redraw nor a script event follows.
        if (!field->wheel_scroll(lines)) return false;
        pennon_display::invalidate_cached_bitmap(o);
        // An AVM1 field broadcasts onScroller with itself as the argument; otherwise an
        // ActionScript 3 object, if there is one, gets a scroll event.
        if (const auto object = pennon_display::avm1_object(o); object && !o.base().is_action_script_3()) {
            const pennon_core::ScriptValue args[] = {std::string("onScroller"), object};
            (void)ctx.avm1.call_method(ctx, object, "broadcastMessage", args);
        } else if (const auto as3 = pennon_display::avm2_object(o)) {
            pennon_core::ScriptEvent e;
            e.family = pennon_core::ScriptEvent::Family::Plain;
            e.type = "scroll";
            (void)ctx.avm2.dispatch_event(ctx, as3, o.erase(), e);
        }
        return true;
    }
    return false;
}

bool editable(const DisplayObject& o) {
    const EditTextData* f = edit_text_of(o);
    return f && !f->has_flag(EditTextFlag::READ_ONLY);
}

bool selectable(const DisplayObject& o) {
    const EditTextData* f = edit_text_of(o);
    return f && !f->has_flag(EditTextFlag::NO_SELECT);
}

// Inside the field's bounds on the stage, edges included.
bool inside_on_stage(const DisplayObject& o, const EditTextData& field, Point point) {
    const auto local = pennon_display::global_to_local(o, point);
    if (!local) return false;
    // bounds() is not a const member, hence the cast. The field behind the reference is not itself
    // const, because the callers get it from edit_text_of.
    const auto& b = const_cast<EditTextData&>(field).bounds();
    return local->x.value >= b.x_min && local->x.value <= b.x_max && local->y.value >= b.y_min &&
           local->y.value <= b.y_max;
}

bool link_at(const DisplayObject& o, const EditTextData& field, Point point) {
    const auto local = pennon_display::global_to_local(o, point);
    return local && field.is_link_at(local->x.value, local->y.value);
}

bool link_under_pointer(UpdateContext& ctx, const DisplayObject& o) {
    const EditTextData* field = edit_text_of(o);
    if (!field) return false;
    const auto& ms = pennon_display::mouse_state(ctx);
    return link_at(o, *field, Point{swf::Twips{ms.pointer_x}, swf::Twips{ms.pointer_y}});
}

bool mouse_enabled(const DisplayObject& o) {
    // The result of from is used unchecked, so the object must be interactive. Both picks call
    // this only after edit_text_of has found a field, and that test has to stay ahead of it.
    return InteractiveObject::from(o)->base().has_interactive(pennon_display::interactive_flag::MOUSE_ENABLED);
}

std::optional<DisplayObject> pick_avm1(UpdateContext&, const DisplayObject& o, Point point, bool) {
    const EditTextData* field = edit_text_of(o);
    if (!field || o.base().is_action_script_3() || !o.base().has(pennon_display::flag::VISIBLE) || !mouse_enabled(o))
        return std::nullopt;
    // A field that cannot be selected is still picked where a link lies under the point, so its
    // links stay clickable while the rest of it lets the mouse through.
    if (!selectable(o) && !link_at(o, *field, point)) return std::nullopt;
    if (!inside_on_stage(o, *field, point)) return std::nullopt;
    return o;
}

pennon_display::Avm2MousePick pick_avm2(UpdateContext&, const DisplayObject& o, Point point, bool) {
    using Pick = pennon_display::Avm2MousePick;
    const EditTextData* field = edit_text_of(o);
    if (!field || !o.base().is_action_script_3() || !o.base().has(pennon_display::flag::VISIBLE)) return Pick::miss();
    // Tested ahead of the mouse flag: a disabled field propagates only for points inside it, and a
    // point outside is a plain miss.
    if (!inside_on_stage(o, *field, point)) return Pick::miss();
    if (!mouse_enabled(o)) return Pick::propagate();
    // Only a field with WAS_STATIC lets the mouse through when it cannot be selected, and not at a
    // link. Without that flag, an unselectable field is still hit.
    if (!selectable(o) && field->has_flag(EditTextFlag::WAS_STATIC) && !link_at(o, *field, point))
        return Pick::propagate();
    return Pick::hit(*InteractiveObject::from(o));
}

// The caret's area in window pixels: the caret box through the field's
// layout matrix, its place on the stage and the stage's view; the field's
// bounds on the stage without a caret.
std::array<double, 4> ime_area(UpdateContext& ctx, const DisplayObject& o, EditTextData& field) {
    const pennon_render::Matrix to_stage = pennon_display::local_to_global_matrix(o);
    // The product applies to_stage first and the view second: from the field to the stage, then
    // from the stage to the window.
    const pennon_render::Matrix view = ctx.root.stage_settings.view_matrix * to_stage;
    pennon_display::Rect local;
    if (const auto caret = field.caret_layout_box()) {
        const pennon_text::FieldMatrix m = field.layout_to_local_matrix();
        const auto map = [&](double x, double y) {
            return std::pair{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
        };
        const auto [x0, y0] = map(caret->x_min, caret->y_min);
        const auto [x1, y1] = map(caret->x_max, caret->y_max);
        // The layout matrix may mirror the box, so the mapped corners are sorted again: x0 of 400
        // and x1 of 380 give a box from 380 to 400. The casts drop fractions of a twip.
        local = {swf::Twips{static_cast<std::int32_t>(std::min(x0, x1))},
                 swf::Twips{static_cast<std::int32_t>(std::max(x0, x1))},
                 swf::Twips{static_cast<std::int32_t>(std::min(y0, y1))},
                 swf::Twips{static_cast<std::int32_t>(std::max(y0, y1))}};
    } else {
        const auto& b = field.bounds();
        local = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    }
    const pennon_display::Rect r = view * local;
    // Widths are subtracted as doubles, since two 32-bit values far apart could overflow an
    // integer. A box from 200 to 240 twips starts at pixel 10 and is 2 pixels wide.
    return {r.x_min.to_pixels(), r.y_min.to_pixels(),
            (double(r.x_max.value) - r.x_min.value) / swf::Twips::kTwipsPerPixel,
            (double(r.y_max.value) - r.y_min.value) / swf::Twips::kTwipsPerPixel};
}

// The four numbers are x, y, width and height, in window pixels.
pennon_core::player_notification::CursorArea cursor_area(const std::array<double, 4>& a) {
    return {a[0], a[1], a[2], a[3]};
}

// After input reached a field that told the host its caret area: the new
// area, when it moved.
void refresh_ime_area(UpdateContext& ctx, const DisplayObject& o, EditTextData& field) {
    // An empty area means the host has no caret area from this field: focus_gained sets it for an
    // editable field, and focus_lost clears it.
    if (!field.ime_cursor_area) return;
    const auto area = ime_area(ctx, o, field);
    // An unchanged caret and view give exactly the same doubles, so an exact comparison is enough
    // to keep repeated notifications away.
    if (area == *field.ime_cursor_area) return;
    field.ime_cursor_area = area;
    ctx.send_notification(pennon_core::player_notification::ImeCursorAreaChanged{cursor_area(area)});
}

void focus_lost(UpdateContext& ctx, const DisplayObject& o) {
    EditTextData* field = edit_text_of(o);
    if (!field) return;
    if (const auto& composing = field->ime_composition()) {
        // Copied, because composing refers into the field that ime_commit is about to change. Text
        // still being composed is thus kept as typed when focus leaves.
        const std::string text = composing->text;
        FieldFonts fonts(ctx, o);
        FieldHost host(ctx, o);
        field->ime_commit(fonts.layout, host, text);
        sync_bounds(ctx, o, *field);
    }
    // An AVM1 field loses its selection with the focus, while an ActionScript 3 field keeps it.
    // set_selection is not reached for the latter, as the kind is tested first.
    if (!o.base().is_action_script_3() && field->set_selection(std::nullopt))
        pennon_display::invalidate_cached_bitmap(o);
    field->ime_cursor_area.reset();
}

void focus_gained(UpdateContext& ctx, const DisplayObject& o) {
    EditTextData* field = edit_text_of(o);
    if (!field || field->has_flag(EditTextFlag::READ_ONLY)) {
        // An area left from a time when the field was editable would otherwise let
        // refresh_ime_area go on notifying the host after it was told ImeNotReady.
        if (field) field->ime_cursor_area.reset();
        ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
        return;
    }
    const auto area = ime_area(ctx, o, *field);
    // Stored as well as sent, so that refresh_ime_area later compares against what the host was
    // told.
    field->ime_cursor_area = area;
    using pennon_core::player_notification::ImePurpose;
    ctx.send_notification(pennon_core::player_notification::ImeReady{
        field->has_flag(EditTextFlag::PASSWORD) ? ImePurpose::Password : ImePurpose::Standard, cursor_area(area)});
}

void select_all(const DisplayObject& o) {
    if (EditTextData* field = edit_text_of(o)) {
        const std::size_t len = field->text().len();
        // Empty text gives a selection from 0 to 0, which is a bare caret.
        if (field->set_selection(pennon_text::TextSelection{0, len})) pennon_display::invalidate_cached_bitmap(o);
    }
}

// The caret and the selection are drawn while the field has focus.
void field_text_focus(const DisplayObject& o, bool on) {
    EditTextData* field = edit_text_of(o);
    // Repeated calls with the same state stop here and leave the cached bitmap alone.
    if (!field || field->has_text_focus() == on) return;
    field->set_text_focus(on);
    pennon_display::invalidate_cached_bitmap(o);
}

std::optional<DisplayObject> focused_field(UpdateContext& ctx) {
    const auto focus = pennon_display::FocusTracker::of(ctx).get();
    // Only the kind is checked here; edit_text_input_to still returns false for a field without
    // text data.
    if (!focus || focus->display().kind() != pennon_display::Kind::EditText) return std::nullopt;
    return focus->display();
}

// Hands the player's questions about text fields to the functions above and keeps no state of its
// own, so one instance serves all fields.
class EditTextRules final : public pennon_core::EditTextRules {
public:
    bool dispatch(UpdateContext& ctx, const DisplayObject& o, const ClipEvent& e) override {
        // Qualified, because the bare name would find this member before the free function and
        // call itself without end. The same holds for the other members that share a name with
        // their function.
        return pennon_timeline::dispatch(ctx, o, e);
    }
    bool is_editable(const DisplayObject& o) override { return editable(o); }
    bool is_selectable(const DisplayObject& o) override { return selectable(o); }
    bool link_under_pointer(UpdateContext& ctx, const DisplayObject& o) override {
        return pennon_timeline::link_under_pointer(ctx, o);
    }
    void focus_lost(UpdateContext& ctx, const DisplayObject& o) override { pennon_timeline::focus_lost(ctx, o); }
    void focus_gained(UpdateContext& ctx, const DisplayObject& o) override { pennon_timeline::focus_gained(ctx, o); }
    void select_all(const DisplayObject& o) override { pennon_timeline::select_all(o); }
    void set_text_focus(const DisplayObject& o, bool on) override { field_text_focus(o, on); }
    std::optional<DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const DisplayObject& o, Point p,
                                                 bool require) override {
        return pick_avm1(ctx, o, p, require);
    }
    pennon_display::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const DisplayObject& o, Point p,
                                                  bool require) override {
        return pick_avm2(ctx, o, p, require);
    }
};

}  // namespace

EditTextData* edit_text_of(const DisplayObject& o) {
    // The kind must be known before the record is read as a leaf. Null comes back for other kinds
    // and for a leaf without text data; otherwise the pointer is borrowed and the record keeps
    // ownership.
    if (o.kind() != pennon_display::Kind::EditText) return nullptr;
    return const_cast<pennon_display::LeafRecord&>(*o.as<pennon_display::LeafRecord>()).edit_text.get();
}

std::unique_ptr<pennon_core::EditTextRules> make_edit_text_rules() { return std::make_unique<EditTextRules>(); }

bool edit_text_input(UpdateContext& ctx, const pennon_core::InputEvent& event) {
    const auto o = focused_field(ctx);
    return o && edit_text_input_to(ctx, *o, event);
}

// Works on the given field whether or not it has the focus, which the context menu relies on. True
// means the event was of a kind that fields take, even if the text stayed the same.
bool edit_text_input_to(UpdateContext& ctx, const DisplayObject& target, const pennon_core::InputEvent& event) {
    // Held by value: the edit can run script, and the caller's reference may point into state
    // which that script changes.
    const std::optional<DisplayObject> o = target;
    EditTextData* field = edit_text_of(*o);
    if (!field) return false;
    FieldFonts fonts(ctx, *o);
    FieldHost host(ctx, *o);
    bool took = true;
    if (const auto* t = std::get_if<ie::TextInput>(&event)) {
        pennon_wstr::WString text;
        text.push_char(t->codepoint);
        field->text_input(fonts.layout, host, text);
    } else if (const auto* c = std::get_if<ie::TextControl>(&event)) {
        // The range is checked before the cast, so a code that names no command is refused and
        // never becomes an EditCommand.
        if (c->code >= pennon_text::kEditCommandCount) return false;
        field->text_control_input(fonts.layout, host, static_cast<pennon_text::EditCommand>(c->code));
    } else if (const auto* ime = std::get_if<ie::Ime>(&event)) {
        // An input method event that is neither a preedit nor a commit edits nothing, yet still
        // counts as taken.
        if (const auto* p = std::get_if<pennon_core::ime_event::Preedit>(&ime->event))
            field->ime_preedit(fonts.layout, host, p->text, p->cursor);
        else if (const auto* commit = std::get_if<pennon_core::ime_event::Commit>(&ime->event))
            field->ime_commit(fonts.layout, host, commit->text);
    } else {
        took = false;
    }
    if (took) {
        // The edit may have resized the field and moved the caret, so the display record is
        // brought up to date first and the host's caret area after it.
        sync_bounds(ctx, *o, *field);
        refresh_ime_area(ctx, *o, *field);
    }
    return took;
}

void edit_text_drag(UpdateContext& ctx, const DisplayObject& pressed, pennon_core::TwipsPoint at) {
    EditTextData* field = edit_text_of(pressed);
    // Without a drag anchor there is no selection to extend. The stage is checked as well, because
    // the field may have been taken off it while the button was held.
    if (!field || !field->drag_anchor || field->has_flag(EditTextFlag::NO_SELECT) ||
        !pennon_display::is_on_stage(pressed))
        return;
    const auto index = index_at_stage_point(pressed, *field, Point{swf::Twips{at.x}, swf::Twips{at.y}});
    if (index && field->drag_to(*index)) pennon_display::invalidate_cached_bitmap(pressed);
    (void)ctx;
}

// The position is in stage twips. Press handling and link_under_pointer read it back later, so a
// stale one would place the caret or find a link at the old spot.
void note_pointer_position(UpdateContext& ctx, pennon_core::TwipsPoint at) {
    auto& ms = pennon_display::mouse_state(ctx);
    ms.pointer_x = at.x;
    ms.pointer_y = at.y;
}

}  // namespace pennon_timeline
