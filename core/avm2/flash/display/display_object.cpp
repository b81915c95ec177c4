// flash.display.DisplayObject.
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;

Result<Value> get_x(Context&, Value self, Args) {
    auto d = receiver_display_object(self);
    if (!d) return avm2::fail(std::move(d.error()));
    return Value::number(pennon_display::x(*d).to_pixels());
}

Result<Value> set_x(Context&, Value self, Args args) {
    auto d = receiver_display_object(self);
    if (!d) return avm2::fail(std::move(d.error()));
    pennon_display::set_x(*d, swf::Twips::from_pixels(ParametersExt(args).get_f64(0)));
    return Value::undefined();
}

Result<Value> get_name(Context& cx, Value self, Args) {
    auto d = receiver_display_object(self);
    if (!d) return avm2::fail(std::move(d.error()));
    const auto& name = d->base().name;
    return Value::string(name ? *name : cx.strings.common().empty().as_string());
}

Result<Value> set_name(Context& cx, Value self, Args args) {
    auto d = receiver_display_object(self);
    if (!d) return avm2::fail(std::move(d.error()));
    d->base_write(cx.mc()).name = ParametersExt(args).get_string(cx, 0);
    return Value::undefined();
}

}  // namespace

void register_display_object(NativeBinder& b) {
    b.allocator(avm2::builtin::class_index::flash_display_DisplayObject, &display_object_allocator)
        .method("flash.display::DisplayObject/get x", &get_x)
        .method("flash.display::DisplayObject/set x", &set_x)
        .method("flash.display::DisplayObject/get name", &get_name)
        .method("flash.display::DisplayObject/set name", &set_name);
}

}  // namespace pennon_avm2_flash
