// flash.display.InteractiveObject: mouse and keyboard settings.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/display/interactive.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_display::InteractiveObjectBase;
namespace iflag = pennon_display::interactive_flag;

// Gives script the mouse, keyboard and focus settings of interactive display objects through
// native getters and setters. Each accessor first resolves the script receiver to a display object
// and does nothing when that fails, answering undefined, or null for the focus rectangle. The
// mouse flags and the context menu live on the shared InteractiveObjectBase, while tab index and
// focus rectangle go through the api rules. The constants at the end bind each function to its
// script property.
InteractiveObjectBase* interactive(Value self) {
    auto d = receiver(self);
    if (!d || !d->is_interactive()) return nullptr;
    return &static_cast<InteractiveObjectBase&>(d->base_mut());
}

// The flag is a template argument, so one body yields a separate plain function pointer for each
// property bound below.
template <std::uint8_t Flag>
Result<Value> get_flag(Context&, Value self, Args) {
    auto* i = interactive(self);
    return i ? Value::boolean(i->has_interactive(Flag)) : Value::undefined();
}

template <std::uint8_t Flag>
Result<Value> set_flag(Context&, Value self, Args args) {
    if (auto* i = interactive(self)) i->set_interactive(Flag, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

Result<Value> get_tab_enabled(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d || !d->is_interactive()) return Value::undefined();
    // The answer comes from the display layer's tab rule, which takes the player context, and not
    // straight from the stored tab_enabled field.
    return Value::boolean(
        pennon_display::tab_enabled(update_context(cx), *pennon_display::InteractiveObject::from(*d)));
}

Result<Value> set_tab_enabled(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d || !d->is_interactive()) return Value::undefined();
    const bool v = ParametersExt(args).get_bool(0);
    // An ActionScript 3 object keeps the setting in its own field. Any other object has it defined
    // as a tabEnabled property on its AVM1 script object, and with no such object the value is
    // dropped.
    if (d->base().is_action_script_3()) static_cast<InteractiveObjectBase&>(d->base_mut()).tab_enabled = v;
    else if (auto o = d->base().avm1_object)
        update_context(cx).avm1.define_value(update_context(cx), o, "tabEnabled", v);
    return Value::undefined();
}

Result<Value> get_tab_index(Context&, Value self, Args) {
    auto d = receiver(self);
    auto i = d ? api::tab_index(*d) : std::nullopt;
    return i ? Value::integer(*i) : Value::undefined();
}

Result<Value> set_tab_index(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // The api may refuse the index; fail_with turns that refusal into the script's error.
    auto r = api::set_tab_index(*d, ParametersExt(args).get_i32(0));
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_focus_rect(Context&, Value self, Args) {
    auto d = receiver(self);
    auto v = d ? api::focus_rect(*d) : std::nullopt;
    return v ? Value::boolean(*v) : Value::null();
}

Result<Value> set_focus_rect(Context&, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::null();
    const Value v = ParametersExt(args).get_value(0);
    // No conversion to Boolean takes place. Null and real Booleans get their own cases, and
    // everything else stays Other: true gives True, while the number 1 or undefined gives Other.
    api::FocusRectValue f = api::FocusRectValue::Other;
    if (v.is_null()) f = api::FocusRectValue::Null;
    else if (v.kind() == Value::Kind::Bool) f = v.as_bool() ? api::FocusRectValue::True : api::FocusRectValue::False;
    api::set_focus_rect(*d, f);
    return Value::null();
}

Result<Value> get_context_menu(Context&, Value self, Args) {
    auto* i = interactive(self);
    if (!i) return Value::undefined();
    return i->context_menu ? Value::object(object_from_erased(i->context_menu)) : Value::null();
}

Result<Value> set_context_menu(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d || !d->is_interactive()) return Value::undefined();
    // An argument that yields no object stores an empty pointer, which get_context_menu then reads
    // back as null. The field holds a garbage-collected reference, so the write goes through
    // base_write with the mutation context.
    auto o = ParametersExt(args).try_get_object(0);
    static_cast<InteractiveObjectBase&>(d->base_write(cx.mc())).context_menu =
        o ? o->ptr.erase() : pennon_gc::GcErased{};
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_InteractiveObject::get_mouseEnabled = &get_flag<iflag::MOUSE_ENABLED>;
const NativeMethod flash_display_InteractiveObject::set_mouseEnabled = &set_flag<iflag::MOUSE_ENABLED>;
const NativeMethod flash_display_InteractiveObject::get_doubleClickEnabled = &get_flag<iflag::DOUBLE_CLICK_ENABLED>;
const NativeMethod flash_display_InteractiveObject::set_doubleClickEnabled = &set_flag<iflag::DOUBLE_CLICK_ENABLED>;
const NativeMethod flash_display_InteractiveObject::get_tabEnabled = &get_tab_enabled;
const NativeMethod flash_display_InteractiveObject::set_tabEnabled = &set_tab_enabled;
const NativeMethod flash_display_InteractiveObject::get_tabIndex = &get_tab_index;
const NativeMethod flash_display_InteractiveObject::set_tabIndex = &set_tab_index;
const NativeMethod flash_display_InteractiveObject::get_focusRect = &get_focus_rect;
const NativeMethod flash_display_InteractiveObject::set_focusRect = &set_focus_rect;
const NativeMethod flash_display_InteractiveObject::get_contextMenu = &get_context_menu;
const NativeMethod flash_display_InteractiveObject::set_contextMenu = &set_context_menu;
}  // namespace pennon_core::avm2::natives
