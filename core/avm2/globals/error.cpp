#include "core/avm2/globals/error.hpp"

#include <string>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/call_stack.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/translation_unit.hpp"

namespace pennon_core::avm2::globals {

namespace {

Result<Value> error_call(Context& cx, Value self, std::span<const Value> args) {
    return construct_value(machine(cx), self, args);
}

// The SWF version of the movie whose code is running: that of the innermost
// method from a movie's block, the root movie's when library code runs.
uint8_t running_swf_version(const Context& cx) {
    if (!cx.call_stack) return cx.swf_version;
    const auto methods = cx.call_stack->methods();
    for (auto it = methods.rbegin(); it != methods.rend(); ++it) {
        if ((*it)->is_native) continue;
        const auto& unit = *(*it)->unit;
        return unit.swf_version.value_or(cx.swf_version);
    }
    return cx.swf_version;
}

// Only debugger players, and players and movies after version 17, give
// scripts stack traces.
Result<Value> error_stack_trace(Context& cx, Value self, std::span<const Value>) {
    const bool available = cx.debugger_player || (cx.player_version > 17 && running_swf_version(cx) > 17);
    if (!available || !self.is_object() || self.as_object().kind != ObjectKind::ErrorObject) return Value::null();
    auto text = PENNON_TRY(to_string_full(machine(cx), self));
    WString out = WString::from_wstr(text.as_wstr());
    const auto& e = static_cast<const ErrorObjectData&>(*self.as_object().ptr);
    out.push_str(display_methods(cx.mc(), e.call_stack).as_wstr());
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

Result<Value> error_message_text(Context& cx, Value, std::span<const Value> args) {
    const int32_t code = args.empty() || !args[0].is_numeric() ? 0 : static_cast<int32_t>(args[0].numeric());
    // The template as it stands: throwError fills its placeholders.
    std::string t = "Error #" + std::to_string(code);
    if (code >= 0)
        if (const auto raw = raw_error_message(static_cast<uint32_t>(code))) t += ": " + std::string(*raw);
    return Value::string(AvmString::make(cx.mc(), WString::from_utf8(t)));
}

// The receiver is the Error class: its prototype becomes an Error object that
// names Error as its constructor.
Result<Value> init_custom_prototype(Context& cx, Value self, std::span<const Value>) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::ClassObject)
        pennon::panic("initCustomPrototype called on something other than Error");
    const auto error = ClassObject::from_ptr(static_cast<const ClassObjectData*>(self.as_object().ptr.get()));
    auto proto = PENNON_TRY(error_allocator(cx, error));
    proto.ptr.write(cx.mc()).proto = cx.object_class_object->prototype;
    error.write(cx.mc()).prototype = proto;
    set_prototype_constructor(cx, proto, as_object(error));
    return Value::undefined();
}
}  // namespace
NativeCallHandler error_call_handler() noexcept { return &error_call; }

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod Error::initCustomPrototype = &init_custom_prototype;
const NativeMethod Error::getStackTrace = &error_stack_trace;
const NativeMethod Error::getErrorMessage = &error_message_text;
// Called, these construct.
const NativeCallHandler Error::call_handler = &error_call;
const NativeCallHandler Array::call_handler = &error_call;
const NativeCallHandler ArgumentError::call_handler = &error_call;
const NativeCallHandler DefinitionError::call_handler = &error_call;
const NativeCallHandler EvalError::call_handler = &error_call;
const NativeCallHandler TypeError::call_handler = &error_call;
const NativeCallHandler RangeError::call_handler = &error_call;
const NativeCallHandler ReferenceError::call_handler = &error_call;
const NativeCallHandler SecurityError::call_handler = &error_call;
const NativeCallHandler SyntaxError::call_handler = &error_call;
const NativeCallHandler UninitializedError::call_handler = &error_call;
const NativeCallHandler URIError::call_handler = &error_call;
const NativeCallHandler VerifyError::call_handler = &error_call;
}  // namespace pennon_core::avm2::natives
