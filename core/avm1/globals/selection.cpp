// Selection: the keyboard focus and the selection of a focused text field.
#include <climits>

#include "core/avm1/globals/classes.hpp"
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

pennon_text::EditTextData* text_field(const std::optional<DisplayObject>& o) {
    if (!o || o->kind() != pennon_display::Kind::EditText) return nullptr;
    return const_cast<pennon_display::LeafRecord&>(*o->as<pennon_display::LeafRecord>()).edit_text.get();
}

std::size_t text_length(const pennon_text::EditTextData& t) { return t.text().as_wstr().len(); }

// A cached bitmap of the field would keep showing the old selection.
void select(const DisplayObject& o, pennon_text::EditTextData& t, std::size_t from, std::size_t to) {
    const std::size_t n = text_length(t);
    if (t.set_selection(pennon_text::TextSelection{std::min(from, n), std::min(to, n), {}}))
        pennon_display::invalidate_cached_bitmap(o);
}

Result<Value> selection_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    UpdateContext* ctx = update_context_of(a);
    if (!ctx) return index == 3 ? Value::null() : Value();
    const auto focus = focus_of(*ctx);
    switch (index) {
        case 0:
        case 1:
        case 2: {  // getBeginIndex, getEndIndex, getCaretIndex
            const auto* field = text_field(focus);
            if (!field || !field->selection()) return Value::number(-1);
            const auto& s = *field->selection();
            if (index == 0) return Value::number(static_cast<double>(std::min(s.from, s.to)));
            if (index == 1) return Value::number(static_cast<double>(std::max(s.from, s.to)));
            return Value::number(static_cast<double>(s.to));
        }
        case 3: {  // getFocus
            if (!focus) return Value::null();
            const auto object = pennon_display::avm1_object(*focus);
            const Value v = object ? Value::object(Object(object.downcast_unchecked<ObjectData>())) : Value();
            auto s = v.coerce_to_string(a);
            return Value::string(s ? *s : AvmString::new_ascii_static(a.gc(), ""));
        }
        case 4: {  // setFocus
            if (args.empty()) return Value::boolean(false);
            auto tracker = pennon_display::FocusTracker::of(*ctx);
            if (args[0].is_nullish()) {
                tracker.set_internal(*ctx, std::nullopt, true);
                return Value::boolean(true);
            }
            const auto target = PENNON_TRY(resolve_display_target(a, args[0]));
            if (!target) return Value::boolean(false);
            const auto io = pennon_display::InteractiveObject::from(*target);
            if (!io || (target->kind() == pennon_display::Kind::MovieClip && !pennon_display::is_focusable(*ctx, *io)))
                return Value::boolean(false);
            tracker.set_internal(*ctx, io, true);
            if (auto* field = text_field(target); field && !target->base().movie->is_action_script_3())
                select(*target, *field, 0, text_length(*field));
            return Value::boolean(true);
        }
        case 5: {  // setSelection
            if (args.empty()) return Value();
            auto* field = text_field(focus);
            if (!field) return Value();
            const int32_t begin = std::max(PENNON_TRY(args[0].coerce_to_i32(a)), 0);
            const int32_t end = args.size() > 1 ? std::max(PENNON_TRY(args[1].coerce_to_i32(a)), 0) : INT32_MAX;
            select(*focus, *field, static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
            return Value();
        }
        default: return Value();
    }
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Object s = t.singleton("Selection");
    const char* names[] = {"getBeginIndex", "getEndIndex", "getCaretIndex", "getFocus", "setFocus", "setSelection"};
    for (uint16_t i = 0; i < 6; ++i)
        s.define_value(mc, AvmString::new_ascii_static(mc, names[i]),
                       Value::object(FunctionObject::build(mc, FunctionData::of_table(selection_method, i),
                                                           Value::object(t.function_proto), std::nullopt)),
                       attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY);
}

}  // namespace pennon_core::avm1::globals::selection
