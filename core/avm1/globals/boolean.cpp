// Boolean: the conversion function, the wrapper constructor and its two
// prototype methods.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals::boolean {

// Called as a plain function, this converts without making an object. No argument gives Value()
// and not false, while an explicit undefined goes through as_bool.
Result<Value> function(Activation& a, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    return Value::boolean(args[0].as_bool(a.swf_version()));
}

// Stores the converted value in the object made by the caller and returns that same object. Unlike
// function, it has no case for missing arguments, so a Bool payload is set even then.
Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    this_obj.set_native(a.gc(), NativeObject::boolean(arg(args, 0).as_bool(a.swf_version())));
    return Value::object(this_obj);
}

// Reads the stored payload, so it works on a wrapper only; another kind of object gives Value().
Result<Value> value_of(Activation&, Object this_obj, std::span<const Value>) {
    const NativeObject& n = this_obj.native();
    if (n.kind != NativeObject::Kind::Bool) return Value();
    return Value::boolean(n.b);
}

// Uses the two shared strings, so no new string is made.
Result<Value> to_string(Activation& a, Object this_obj, std::span<const Value>) {
    const NativeObject& n = this_obj.native();
    if (n.kind != NativeObject::Kind::Bool) return Value();
    return Value::string(n.b ? a.common().str_true : a.common().str_false);
}

namespace {

// Keeps both methods out of for-in loops and protects them from delete.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method("valueOf", value_of, kHidden),
    method("toString", to_string, kHidden),
};

}  // namespace

constexpr ClassBinding binding{.name = "Boolean", .call = function, .construct = constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::boolean
