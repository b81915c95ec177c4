// Selection: the keyboard focus and the selection of a focused text field.
#include <climits>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"

namespace pennon_core::avm1::globals::selection {

namespace {

using pennon_display::DisplayObject;

std::optional<DisplayObject> focus_of(UpdateContext& ctx) {
    auto f = pennon_display::FocusTracker::of(ctx).get();
    if (!f) return std::nullopt;
    return f->display();
}

// Null stands for no object as well as for an object of another kind, so callers need one test.
// The const_cast is needed because as<> gives a read-only record while select() changes the
// field's selection.
pennon_text::EditTextData* text_field(const std::optional<DisplayObject>& o) {
    if (!o || o->kind() != pennon_display::Kind::EditText) return nullptr;
    return const_cast<pennon_display::LeafRecord&>(*o->as<pennon_display::LeafRecord>()).edit_text.get();
}

std::size_t text_length(const pennon_text::EditTextData& t) { return t.text().as_wstr().len(); }

// A cached bitmap of the field would keep showing the old selection.
void select(const DisplayObject& o, pennon_text::EditTextData& t, std::size_t from, std::size_t to) {
    // Each end is cut to the text length on its own and passed on in the order given. With five
    // characters, 2 to 20 becomes 2 to 5, and 9 to 20 becomes 5 to 5.
    const std::size_t n = text_length(t);
    if (t.set_selection(pennon_text::TextSelection{std::min(from, n), std::min(to, n), {}}))
        pennon_display::invalidate_cached_bitmap(o);
}

// The field selection bounds of the focus: -1 without a focused field or selection.
template <std::size_t (*Pick)(const pennon_text::TextSelection&)>
Result<Value> selection_index(Activation&, UpdateContext& ctx, std::span<const Value>) {
    // Focus and selection are read afresh on each call, so an index is never a leftover from a
    // field that has since lost the focus.
    const auto* field = text_field(focus_of(ctx));
    if (!field || !field->selection()) return Value::number(-1);
    return Value::number(static_cast<double>(Pick(*field->selection())));
}

// A selection can run backwards, with from after to. For from 5 and to 2 the begin is 2, the end
// is 5 and the caret is 2, since the caret sits at the to end.
std::size_t begin_of(const pennon_text::TextSelection& s) { return std::min(s.from, s.to); }
std::size_t end_of(const pennon_text::TextSelection& s) { return std::max(s.from, s.to); }
std::size_t caret_of(const pennon_text::TextSelection& s) { return s.to; }

Result<Value> get_focus(Activation& a, Object, std::span<const Value>) {
    // The context is fetched by hand here because the answer without a player has to be null, the
    // same as with nothing focused.
    UpdateContext* ctx = update_context_of(a);
    if (!ctx) return Value::null();
    const auto focus = focus_of(*ctx);
    if (!focus) return Value::null();
    const auto object = pennon_display::avm1_object(*focus);
    // A focused display object that has no script object leaves v undefined. That is coerced too,
    // so the script gets a string and not null.
    const Value v = object ? Value::object(Object(object.downcast_unchecked<ObjectData>())) : Value();
    auto s = v.coerce_to_string(a);
    // An error from the coercion is dropped and the fallback string is returned, so it never
    // reaches the script.
    return Value::string(s ? *s : AvmString::new_ascii_static(a.gc(), ""));
}

Result<Value> set_focus(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto tracker = pennon_display::FocusTracker::of(ctx);
    // An explicit null or undefined clears the focus and succeeds, while a call with no argument
    // at all returns false and leaves the focus alone.
    if (args[0].is_nullish()) {
        tracker.set_internal(ctx, std::nullopt, true);
        return Value::boolean(true);
    }
    const auto target = PENNON_TRY(resolve_display_target(a, args[0]));
    if (!target) return Value::boolean(false);
    const auto io = pennon_display::InteractiveObject::from(*target);
    // Only movie clips are asked whether they can take the focus; another interactive object is
    // accepted as it is.
    if (!io || (target->kind() == pennon_display::Kind::MovieClip && !pennon_display::is_focusable(ctx, *io)))
        return Value::boolean(false);
    tracker.set_internal(ctx, io, true);
    // Focusing a text field from a script also selects its whole text, unless the field belongs to
    // an ActionScript 3 movie.
    if (auto* field = text_field(target); field && !target->base().movie->is_action_script_3())
        select(*target, *field, 0, text_length(*field));
    return Value::boolean(true);
}

Result<Value> set_selection(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    if (args.empty()) return Value();
    const auto focus = focus_of(ctx);
    auto* field = text_field(focus);
    if (!field) return Value();
    const int32_t begin = std::max(PENNON_TRY(args[0].coerce_to_i32(a)), 0);
    // A missing end means "to the end of the text": INT32_MAX is passed and select() cuts it to
    // the length. Negative values become 0, so -3 and 4 select from 0 to 4.
    const int32_t end = args.size() > 1 ? std::max(PENNON_TRY(args[1].coerce_to_i32(a)), 0) : INT32_MAX;
    select(*focus, *field, static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    return Value();
}

constexpr uint16_t kConstant = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

constexpr Member kMembers[] = {
    method("getBeginIndex", in_player<selection_index<begin_of>>, kConstant),
    method("getEndIndex", in_player<selection_index<end_of>>, kConstant),
    method("getCaretIndex", in_player<selection_index<caret_of>>, kConstant),
    method("getFocus", get_focus, kConstant),
    method("setFocus", in_player<set_focus>, kConstant),
    method("setSelection", in_player<set_selection>, kConstant),
};

}  // namespace

constexpr ClassBinding binding{.name = "Selection", .statics = kMembers, .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::selection
