// flash.net.ObjectEncoding: the constants are library code; the dynamic
// property writer is a stub that keeps nothing. The class is never made.
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr std::string_view kObjectEncodingClass = "flash.net.ObjectEncoding";

Result<Value> get_dynamic_property_writer(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kObjectEncodingClass, "dynamicPropertyWriter"));
    return Value::undefined();
}

Result<Value> set_dynamic_property_writer(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kObjectEncodingClass, "dynamicPropertyWriter"));
    return Value::undefined();
}

}  // namespace

void register_object_encoding(NativeBinder& b) {
    b.method("flash.net::ObjectEncoding$/get dynamicPropertyWriter", &get_dynamic_property_writer)
        .method("flash.net::ObjectEncoding$/set dynamicPropertyWriter", &set_dynamic_property_writer)
        .allocator(avm2::builtin::class_index::flash_net_ObjectEncoding, &avm2::abstract_class_allocator);
}

}  // namespace pennon_avm2_flash
