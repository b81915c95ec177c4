// flash.external.ExternalInterface: the bridge to the host's provider.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/external/external_values.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;

pennon_core::ExternalInterface& bridge(Context& cx) { return update_context(cx).root.external_interface; }

avm2::Error not_available() { return avm2::Error::make(avm2::ErrorClass::Error, 2067, {}); }

Result<Value> available(Context& cx, Value, Args) { return Value::boolean(bridge(cx).available()); }

// A host that gives no id yields null, not an empty string.
Result<Value> object_id(Context& cx, Value, Args) {
    const auto id = bridge(cx).get_id();
    if (!id) return Value::null();
    return string_value(cx, *id);
}

// A null closure takes the name's callback away without telling the host.
Result<Value> add_callback(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    const std::string name = utf8(p.get_string(cx, 0));
    auto& ei = bridge(cx);
    // Tested before the closure is looked at, so taking a callback away also fails when there is
    // no host.
    if (!ei.available()) return avm2::fail(not_available());
    // The callback is kept as an erased handle, without its ObjectKind; object_from_erased is able
    // to recover that from the heap type.
    if (const auto f = p.try_get_object(1)) ei.add_callback(name, pennon_core::Avm2Callback{f->ptr.erase()});
    else ei.remove_callback(name);
    return Value::undefined();
}

// Converts the arguments to host values in order, calls the host and converts its answer back. The
// first argument that fails to convert ends the call with its error before the host has heard of
// it.
Result<Value> call(Context& cx, Value, Args args) {
    const std::string name = utf8(ParametersExt(args).get_string(cx, 0));
    // The call's own hold: the host may replace its provider meanwhile.
    const auto provider = bridge(cx).provider;
    if (!provider) return avm2::fail(not_available());
    std::vector<pennon_core::external::Value> values;
    // Starts at 1 because argument 0 is the method's name: call("f", 3, "a") hands the host the
    // two values 3 and "a".
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto v = PENNON_TRY(pennon_core::external::from_avm2(*cx.machine, args[i]));
        values.push_back(std::move(v));
    }
    // The script waits here: the answer is the host method's return value, converted only after
    // that method has finished.
    const auto answer = provider->call_method(update_context(cx), name, values);
    return pennon_core::external::into_avm2(answer, *cx.machine);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_external_ExternalInterface::get_available = &available;
const NativeMethod flash_external_ExternalInterface::get_objectID = &object_id;
const NativeMethod flash_external_ExternalInterface::addCallback = &add_callback;
// The qualification is needed: the initializer of a static member is looked up in its class first,
// so a plain `call` would name the member itself and not the function above.
const NativeMethod flash_external_ExternalInterface::call = &pennon_avm2_flash::call;
}  // namespace pennon_core::avm2::natives
