// Host functions of String's toString, Boolean's methods and Dictionary's
// initialiser.
#include "core/avm2/native_tables.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm2 {

namespace {

// --- String ---

Result<Value> string_to_string(Context& cx, Value self, std::span<const Value>) {
    // Both toString and valueOf land here, and a string receiver is handed back unchanged.
    if (self.is_string()) return self;
    // An object whose class is String's c_class, rather than String itself, answers with the empty
    // string. Other receivers, a number or a plain object for example, fail with TypeError 1004.
    if (self.is_object() && self.as_object().ptr->instance_class == cx.class_defs.string->c_class())
        return Value::string(cx.strings.common().empty());
    return fail(type_error(1004, {WStr::from_latin1("String.prototype.toString")}));
}

// --- Boolean, Dictionary ---

Result<Value> boolean_to_string(Context& cx, Value self, std::span<const Value>) {
    // The kind is tested before the value, so a receiver that is no Boolean counts as false: the
    // integer 1 gives "false", not "true".
    const bool b = self.kind() == Value::Kind::Bool && coerce_to_boolean(self);
    return Value::string(AvmString::new_ascii_static(cx.mc(), b ? "true" : "false"));
}

Result<Value> boolean_value_of(Context&, Value self, std::span<const Value>) {
    return Value::boolean(self.kind() == Value::Kind::Bool && coerce_to_boolean(self));
}

Result<Value> dictionary_init(Context& cx, Value self, std::span<const Value> args) {
    // A receiver of another kind is left untouched, and the call still succeeds with undefined.
    // The flag is coerced, so an argument of 1 turns weak keys on just as true does.
    if (self.is_object() && self.as_object().kind == ObjectKind::DictionaryObject)
        dictionary_set_weak_keys(cx.mc(), self.as_object(), coerce_to_boolean(arg(args, 0)));
    return Value::undefined();
}

}  // namespace
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod String::AS3_toString = &string_to_string;
// Sharing one function means that valueOf on a wrong receiver raises an error naming
// String.prototype.toString.
const NativeMethod String::AS3_valueOf = &string_to_string;
const NativeMethod Boolean::AS3_toString = &boolean_to_string;
const NativeMethod Boolean::AS3_valueOf = &boolean_value_of;
const NativeMethod flash_utils_Dictionary::init = &dictionary_init;
}  // namespace pennon_core::avm2::natives
