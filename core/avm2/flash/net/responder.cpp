// flash.net.Responder: the two functions a remoting call's reply goes to,
// and the reply's delivery (the reply's AMF value made a script value).
#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/script_values.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/net/remoting_answer.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_avm2_flash {
namespace {

using ResponderData = avm2::PayloadObjectData<avm2::ResponderPayload>;

// A missing argument, null or an object that is no function gives none instead of an error. The
// Responder is still made, and responder_callback later drops that kind of reply.
std::optional<avm2::Object> function_arg(const ParametersExt& p, std::size_t i) {
    auto o = p.try_get_object(i);
    if (!o || o->kind != avm2::ObjectKind::FunctionObject) return std::nullopt;
    return o;
}

Result<Value> responder_init(Context& cx, Value self, Args args) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::ResponderObject) return Value::undefined();
    const ParametersExt p(args);
    // The kind test above is what makes this unchecked cast valid.
    auto& payload = static_cast<ResponderData&>(self.as_object().ptr.write(cx.mc())).payload;
    // Argument 0 takes results and argument 1 takes status replies. Both fields are written each
    // time, so a missing function clears the field.
    payload.result = function_arg(p, 0);
    payload.status = function_arg(p, 1);
    return Value::undefined();
}

}  // namespace

std::optional<pennon_core::ScriptValue> PlayerAvm2Side::from_amf(pennon_core::UpdateContext& ctx,
                                                                 const lso_codec::Value& value) {
    // Before there is a machine, the base class does the conversion.
    if (!machine_) return Avm2Side::from_amf(ctx, value);
    PlayerMachine& pm = *machine_;
    // Lives to the end of the function, so that reading, describing an error and converting the
    // value happen with the machine entered for this ctx.
    PlayerMachine::Entered entered(pm, ctx);
    // The reader takes shared nodes, so the value is copied into one. The true below reads it as
    // AMF0.
    const auto node = std::make_shared<lso_codec::Value>(value);
    auto v = avm2::amf_read_nodes(pm.machine(), {&node, 1}, true);
    if (!v) {
        PENNON_WARN("pennon_core::avm2", "Could not read an AMF value: {}",
                    avm2::describe_error(pm.machine(), v.error()));
        // A failed read is logged and gives none; responder_callback returns such an error to its
        // caller instead.
        return std::nullopt;
    }
    return to_script_value(v->front());
}

std::expected<void, pennon_core::ScriptError> PlayerAvm2Side::responder_callback(
    pennon_core::UpdateContext& ctx, pennon_gc::GcErased responder, pennon_core::ResponderCallback callback,
    const lso_codec::Value* value) {
    // The Responder arrives as an erased pointer, so its type is compared before the unchecked
    // downcast below. No machine, a null pointer or another type counts as success with nothing to
    // do.
    if (!machine_ || !responder || responder.header()->type != &pennon_gc::type_info_of<ResponderData>) return {};
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    avm2::Avm2& m = pm.machine();
    const avm2::Object self{avm2::ObjectKind::ResponderObject, responder.downcast_unchecked<avm2::ScriptObjectData>()};
    const auto& payload = avm2::payload_of<avm2::ResponderPayload>(self);
    // Just Result selects the first function; another callback kind goes to the status function.
    const std::optional<avm2::Object> f =
        callback == pennon_core::ResponderCallback::Result ? payload.result : payload.status;
    // No function for this kind of reply: the value is not even read.
    if (!f) return {};
    // A reply without a value still calls the function, with one undefined argument.
    Value arg = Value::undefined();
    if (value) {
        const auto node = std::make_shared<lso_codec::Value>(*value);
        auto read = avm2::amf_read_nodes(m, {&node, 1}, true);
        if (!read) return std::unexpected(pennon_core::ScriptError{avm2::describe_error(m, read.error())});
        arg = read->front();
    }
    // A method closure keeps its own receiver; a plain function gets the Responder.
    auto r = pennon_core::stack_guard::lowered([&] {
        return avm2::call_value(m, Value::object(*f), Value::object(self), {&arg, 1});
    });
    // An error thrown by the script function comes back as text in a ScriptError, so it does not
    // leave the machine as an AVM2 error.
    if (!r) return std::unexpected(pennon_core::ScriptError{avm2::describe_error(m, r.error())});
    return {};
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_Responder::allocator = &responder_allocator;
const NativeMethod flash_net_Responder::init = &responder_init;
}  // namespace pennon_core::avm2::natives
