// Key: the key constants and the input manager's last key and key sets.
#include <cmath>

#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/input/input_manager.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::key {

namespace {

Result<Value> key_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    UpdateContext* ctx = update_context_of(a);
    switch (index) {
        case 0: {  // getAscii
            if (!ctx || !ctx->input.last_char()) return Value::number(0);
            return Value::number(static_cast<double>(*ctx->input.last_char()));
        }
        case 1: return Value::number(ctx ? ctx->input.last_key() : 0);  // getCode
        case 2:
        case 3: {  // isDown, isToggled
            const uint32_t code = PENNON_TRY(arg(args, 0).coerce_to_u32(a));
            if (!ctx) return Value::boolean(false);
            return Value::boolean(index == 2 ? ctx->input.is_key_down(code) : ctx->input.is_key_toggled(code));
        }
        default: return Value();
    }
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    constexpr uint16_t kConstant = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;
    const Object k = t.singleton("Key");
    const std::pair<const char*, double> constants[] = {
        {"CAPSLOCK", 20}, {"BACKSPACE", 8}, {"DELETEKEY", 46}, {"INSERT", 45}, {"ESCAPE", 27},
        {"SHIFT", 16},    {"CONTROL", 17},  {"TAB", 9},        {"END", 35},    {"HOME", 36},
        {"PGDN", 34},     {"PGUP", 33},     {"RIGHT", 39},     {"LEFT", 37},   {"DOWN", 40},
        {"UP", 38},       {"SPACE", 32},    {"ENTER", 13},     {"ALT", 18}};
    for (const auto& [n, v] : constants)
        k.define_value(mc, AvmString::new_ascii_static(mc, n), Value::number(v), kConstant);
    const char* methods[] = {"getAscii", "getCode", "isDown", "isToggled"};
    for (uint16_t i = 0; i < 4; ++i)
        k.define_value(mc, AvmString::new_ascii_static(mc, methods[i]),
                       Value::object(FunctionObject::build(mc, FunctionData::of_table(key_method, i),
                                                           Value::object(t.function_proto), std::nullopt)),
                       kConstant);
}

}  // namespace pennon_core::avm1::globals::key
