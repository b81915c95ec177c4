// flash.net.ObjectEncoding: the constants are library code; the dynamic
// property writer is a stub that keeps nothing. The class is never made.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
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

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_ObjectEncoding::allocator = &abstract_class_allocator;
const NativeMethod flash_net_ObjectEncoding::get_dynamicPropertyWriter = &get_dynamic_property_writer;
const NativeMethod flash_net_ObjectEncoding::set_dynamicPropertyWriter = &set_dynamic_property_writer;
}  // namespace pennon_core::avm2::natives
