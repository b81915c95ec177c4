// Key: the key constants and the input manager's last key and key sets.
#include <cmath>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/glue.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/input/input_manager.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::key {

namespace {

// Gives 0 both without an update context and before a character has been typed, so scripts cannot
// tell the two apart.
Value get_ascii(Activation& a, Object) {
    UpdateContext* ctx = update_context_of(a);
    if (!ctx || !ctx->input.last_char()) return Value::number(0);
    return Value::number(static_cast<double>(*ctx->input.last_char()));
}

// Returns a plain Value because nothing in it can fail; bound wraps it into the Result that a
// native has to return.
Value get_code(Activation& a, Object) {
    UpdateContext* ctx = update_context_of(a);
    return Value::number(ctx ? ctx->input.last_key() : 0);
}

// bound has already converted the argument to an unsigned number, and a failed conversion returns
// its error without reaching this function. With no update context no key counts as down.
Value is_down(Activation& a, Object, uint32_t code) {
    UpdateContext* ctx = update_context_of(a);
    return Value::boolean(ctx && ctx->input.is_key_down(code));
}

Value is_toggled(Activation& a, Object, uint32_t code) {
    UpdateContext* ctx = update_context_of(a);
    return Value::boolean(ctx && ctx->input.is_key_toggled(code));
}

// Used for the methods as well as the constants, so scripts can neither overwrite nor delete
// Key.isDown.
constexpr uint16_t kConstant = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

// The constants are the codes that isDown and isToggled take: Key.isDown(Key.LEFT) passes 37.
constexpr Member kMembers[] = {
    constant("CAPSLOCK", 20, kConstant),
    constant("BACKSPACE", 8, kConstant),
    constant("DELETEKEY", 46, kConstant),
    constant("INSERT", 45, kConstant),
    constant("ESCAPE", 27, kConstant),
    constant("SHIFT", 16, kConstant),
    constant("CONTROL", 17, kConstant),
    constant("TAB", 9, kConstant),
    constant("END", 35, kConstant),
    constant("HOME", 36, kConstant),
    constant("PGDN", 34, kConstant),
    constant("PGUP", 33, kConstant),
    constant("RIGHT", 39, kConstant),
    constant("LEFT", 37, kConstant),
    constant("DOWN", 40, kConstant),
    constant("UP", 38, kConstant),
    constant("SPACE", 32, kConstant),
    constant("ENTER", 13, kConstant),
    constant("ALT", 18, kConstant),
    method("getAscii", bound<get_ascii>, kConstant),
    method("getCode", bound<get_code>, kConstant),
    method("isDown", bound<is_down>, kConstant),
    method("isToggled", bound<is_toggled>, kConstant),
};

}  // namespace

// The members sit on the single Key object itself, and the binding names no constructor.
constexpr ClassBinding binding{.name = "Key", .statics = kMembers, .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::key
