// Mouse: showing and hiding the pointer through the host's UI; the trailer
// methods are stubs.
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/backend/ui.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::mouse {

namespace {

constexpr const char* kMethods[] = {"show", "hide", "setTrailer", "setTrailerPosition", "setTrailerMode"};

Result<Value> mouse_method(Activation& a, Object, std::span<const Value>, uint16_t index) {
    if (index >= 2) {
        if (index < 5) stub_method(a, "Mouse", kMethods[index]);
        return Value();
    }
    UpdateContext* ctx = update_context_of(a);
    if (!ctx) return Value::number(0);
    // 0 when the pointer was visible before, 1 when it was hidden.
    const bool was_visible = ctx->ui.mouse_visible();
    ctx->ui.set_mouse_visible(index == 0);
    return Value::number(was_visible ? 0 : 1);
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Object m = t.singleton("Mouse");
    for (uint16_t i = 0; i < 5; ++i)
        m.define_value(mc, AvmString::new_ascii_static(mc, kMethods[i]),
                       Value::object(FunctionObject::build(mc, FunctionData::of_table(mouse_method, i),
                                                           Value::object(t.function_proto), std::nullopt)),
                       attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY);
}

}  // namespace pennon_core::avm1::globals::mouse
