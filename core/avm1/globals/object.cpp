// Object, Function and the broadcast of AsBroadcaster.
#include "core/avm1/globals/object.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/array_builder.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_core::avm1::globals {

namespace {

// Missing arguments read as undefined, so the natives below can index freely without checking the
// size.
Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value(); }

// The this of call and apply: the argument made an object, or the global.
Result<Value> this_for_call(Activation& activation, std::span<const Value> args) {
    // Null, undefined or a missing argument gives no object, and the function then runs on the
    // global object. Which global that is depends on the version of the running movie.
    auto o = PENNON_TRY(arg(args, 0).coerce_to_object(activation));
    if (o) return Value::object(*o);
    auto global = activation.host().global_object(activation.swf_version());
    return global ? Value::object(*global) : Value();
}

}  // namespace

namespace object {

// Object(v) turns a value into an object and gives back an existing object as it is. Null,
// undefined or no argument gives a new object without a prototype.
Result<Value> function(Activation& activation, Object, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!v.is_nullish()) {
        auto o = PENNON_TRY(v.coerce_to_object_or_bare(activation));
        return Value::object(o);
    }
    return Value::object(Object::new_without_proto(activation.gc()));
}

// As a constructor, an argument replaces the new object: new Object(v) gives the object made from
// v, and `this` is left unused. Only without a value is `this` the result.
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!v.is_nullish()) {
        auto o = PENNON_TRY(v.coerce_to_object_or_bare(activation));
        return Value::object(o);
    }
    return Value::object(this_obj);
}

// Registers a callback for changes to one named property, and reports true once it is registered.
// The optional third argument is handed on with the callback and is undefined when left out.
Result<Value> watch(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    auto callback = PENNON_TRY(arg(args, 1).coerce_to_object_or_bare(activation));
    // Checked after both coercions, so their effects happen even when the registration is refused.
    if (!callback.is_function()) return Value::boolean(false);
    this_obj.watch(activation, name, callback, arg(args, 2));
    return Value::boolean(true);
}

Result<Value> unwatch(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    // The answer comes from the object and tells the script whether a watcher was removed.
    return Value::boolean(this_obj.unwatch(activation, name));
}

// Defines a property backed by functions. Refusals are reported as false and leave the object
// unchanged.
Result<Value> add_property(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    const Value getter = arg(args, 1);
    const Value setter = arg(args, 2);
    // An empty name or a getter that is not an object is refused. The getter is only required to
    // be an object, not a function.
    if (name.is_empty() || !getter.is_object()) return Value::boolean(false);
    // Null is the one way to ask for no setter. Leaving the argument out gives undefined, which is
    // refused below: addProperty("x", g, null) makes a read-only property, while addProperty("x",
    // g) returns false.
    if (setter.is_null()) {
        this_obj.add_property_with_case(activation, name, getter.get_object(), std::nullopt, attr::READ_ONLY);
        return Value::boolean(true);
    }
    if (!setter.is_object()) return Value::boolean(false);
    this_obj.add_property_with_case(activation, name, getter.get_object(), setter.get_object(), 0);
    return Value::boolean(true);
}

Result<Value> value_of(Activation&, Object this_obj, std::span<const Value>) { return Value::object(this_obj); }

Result<Value> to_string(Activation& activation, Object this_obj, std::span<const Value>) {
    const auto& c = activation.common();
    // Functions and other objects each have one fixed text, taken from the shared strings, so the
    // object's own properties play no part.
    return Value::string(this_obj.is_function() ? AvmString(c.str_type_function) : AvmString(c.str_object_object));
}

Result<Value> has_own_property(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    return Value::boolean(this_obj.has_own_property(activation, name));
}

// Asks whether `this` is in the prototype chain of the argument. A primitive argument is turned
// into an object first, so its class prototype is what gets examined.
Result<Value> is_prototype_of(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto other = PENNON_TRY(args[0].coerce_to_object_or_bare(activation));
    return Value::boolean(this_obj.is_prototype_of(activation, other));
}

Result<Value> is_property_enumerable(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    // Only the movie's version goes in with the name, unlike hasOwnProperty, which passes the
    // whole activation.
    return Value::boolean(this_obj.is_property_enumerable(activation.swf_version(), name));
}

Result<Value> to_locale_string(Activation& activation, Object this_obj, std::span<const Value>) {
    if (auto* stubs = activation.context().stubs)
        stubs->encounter(pennon_core::Stub::avm1_method("Object", "toLocaleString"));
    // Goes through the ordinary string conversion, so an object with its own toString is described
    // by that.
    auto s = PENNON_TRY(Value::object(this_obj).coerce_to_string(activation));
    return Value::string(s);
}

// Ties a name to a constructor, or passes on an empty constructor when the second argument is null
// or undefined. Both arguments must be present, so one argument alone does not count as asking for
// an empty one.
Result<Value> register_class(Activation& activation, Object, std::span<const Value> args) {
    if (args.size() < 2) return Value::boolean(false);
    std::optional<Object> ctor;
    if (!args[1].is_nullish()) {
        // The constructor is checked before the name is coerced, so a refused call does not run
        // the name's conversion.
        if (!args[1].is_object() || !args[1].get_object().is_function()) return Value::boolean(false);
        ctor = args[1].get_object();
    }
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    activation.host().register_constructor(activation, name, ctor);
    return Value::boolean(true);
}

// Calls a method on every listener of an object and tells whether there was any listener to call.
// It works in two passes, first copying the list and then calling. An error from one listener ends
// the broadcast, and the later ones are not called.
Result<bool> broadcast_internal(Activation& activation, Object broadcaster, std::span<const Value> args,
                                AvmString method) {
    const auto& c = activation.common();
    auto listeners_value = PENNON_TRY(broadcaster.get(c.str__listeners, activation));
    // An object that was never made a broadcaster has no list, which counts as nobody listening
    // and not as an error.
    if (!listeners_value.is_object()) return false;
    const Object listeners = listeners_value.get_object();
    // Stays undefined for a super object, whose length is not read. The conversion below then
    // yields no listeners.
    Value count_value;
    if (listeners.ptr()->native.kind != NativeObject::Kind::Super)
        count_value = listeners.get_data(c.str_length, activation.swf_version()).value_or(Value());
    auto count_f = PENNON_TRY(count_value.coerce_to_f64(activation));
    // Wraps like a script integer conversion. A NaN length becomes 0 and a negative one skips the
    // loop, so both give an empty broadcast.
    const int32_t count = pennon_core::ecma_conversions::f64_to_wrapping_i32(count_f);
    // Listeners often remove themselves while being called. Calling from a copy keeps such a
    // change from shifting the positions, so nobody in the list at the start is skipped or called
    // twice.
    std::vector<Value> copy;
    for (int32_t i = 0; i < count; ++i) {
        // The length is an ordinary script value and can be huge, so every element read is counted
        // against the script's step budget.
        PENNON_TRY_VOID(activation.context().count_steps(1));
        copy.push_back(listeners.get_element(activation, i));
    }
    bool called = false;
    for (const Value& l : copy) {
        auto listener = PENNON_TRY(l.coerce_to_object(activation));
        // Holes and removed entries read as undefined, and these are passed over without counting
        // as a call.
        if (!listener) continue;
        // Set before the call and whatever comes of it, so a listener that lacks the method still
        // makes the broadcast count as delivered.
        called = true;
        // An empty method name means that the listener itself is the function, called with itself
        // as `this`. In that mode listeners that cannot be called are left alone.
        if (!method.is_empty()) {
            auto ignored = PENNON_TRY(listener->call_method(method, args, activation, CallReason::Special));
            (void)ignored;
        } else if (listener->ptr()->native.kind == NativeObject::Kind::Super ||
                   listener->ptr()->native.kind == NativeObject::Kind::Function) {
            auto ignored = PENNON_TRY(listener->call(activation, Value::object(*listener), args));
            (void)ignored;
        }
    }
    return called;
}

// The first argument names the method and the others go to the listeners:
// broadcastMessage("onKey", 1) calls onKey(1) on each.
Result<Value> broadcast_message(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value();
    auto name = PENNON_TRY(args[0].coerce_to_string(activation));
    auto called = PENNON_TRY(broadcast_internal(activation, this_obj, args.subspan(1), name));
    // The script gets true or undefined, and not false, when nobody was listening.
    return called ? Value::boolean(true) : Value();
}

// Gives an object the list that broadcast_internal reads, under the same shared name. The caller
// chooses the starting members and the attributes of the property.
void define_listeners(Activation& activation, Object obj, std::span<const Value> members, uint16_t attributes) {
    const Object list = ArrayBuilder::make(activation).with(activation, members);
    obj.define_value(activation.gc(), activation.common().str__listeners, Value::object(list), attributes);
}

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
// Adds the version 6 mark for the members that came with that version; the older valueOf and
// toString go without it.
constexpr uint16_t kHidden6 = kHidden | attr::VERSION_6;

// Object.prototype's members in their order; ASnative(101, i) reaches the
// indexed ones, constructor and broadcastMessage among them.
constexpr Member kPrototype[] = {
    method("watch", watch, kHidden6, 0),
    method("unwatch", unwatch, kHidden6, 1),
    method("addProperty", add_property, kHidden6, 2),
    method("valueOf", value_of, kHidden, 3),
    method("toString", to_string, kHidden, 4),
    method("hasOwnProperty", has_own_property, kHidden6, 5),
    method("isPrototypeOf", is_prototype_of, kHidden6, 6),
    method("isPropertyEnumerable", is_property_enumerable, kHidden6, 7),
    method_with_prototype("toLocaleString", to_locale_string, kHidden),
    native_only("constructor", constructor, 9),
    native_only("broadcastMessage", broadcast_message, 12),
};

// Write protected as well as hidden, so a script cannot replace registerClass by assignment. Its
// number continues the range used in the prototype table.
constexpr Member kStatics[] = {
    method("registerClass", register_class, kHidden | attr::READ_ONLY, 8),
};

}  // namespace

// The class number pairs with the indexes in both tables, so changing either changes what
// ASnative(101, i) reaches.
constexpr ClassBinding binding{.name = "Object",
                               .native_class = 101,
                               .call = function,
                               .construct = constructor,
                               .prototype = kPrototype,
                               .statics = kStatics};

}  // namespace object

namespace function {

Result<Value> function(Activation& activation, Object, std::span<const Value> args) {
    // Function(v) hands its first argument back unconverted, whatever its type; with none it makes
    // an object without a prototype.
    if (!args.empty()) return args[0];
    return Value::object(Object::new_without_proto(activation.gc()));
}

Result<Value> constructor(Activation&, Object this_obj, std::span<const Value> args) {
    // The same rule holds under new, except that with no argument the object being constructed is
    // the result.
    if (!args.empty()) return args[0];
    return Value::object(this_obj);
}

Result<Value> call(Activation& activation, Object this_obj, std::span<const Value> args) {
    // The first argument is coerced before `this` is known to be a function, so an error from it
    // comes out even when there is nothing to call.
    auto this_value = PENNON_TRY(this_for_call(activation, args));
    if (!this_obj.is_function()) return Value();
    // Cutting one element off an empty span is undefined, so a call without arguments gets an
    // empty list instead. f.call(o, 1, 2) passes 1 and 2.
    const std::span<const Value> rest = args.size() > 1 ? args.subspan(1) : std::span<const Value>();
    return FunctionObject::exec(this_obj, activation, this_value, 1, rest, CallReason::Call);
}

// Like call, but the arguments come from a list object, read into a copy before the function runs.
// A second argument that is not an object leaves the list empty.
Result<Value> apply(Activation& activation, Object this_obj, std::span<const Value> args) {
    auto this_value = PENNON_TRY(this_for_call(activation, args));
    std::vector<Value> list;
    if (args.size() > 1 && args[1].is_object()) {
        const Object source = args[1].get_object();
        // The source need not be an array: any object with a length and numbered properties
        // serves. A negative length asks for no storage and skips the loop.
        auto len = PENNON_TRY(source.length(activation));
        // The whole list is asked for first; it grows with what is read, on
        // the script clock.
        const uint64_t bytes = len > 0 ? static_cast<uint64_t>(len) * sizeof(Value) : 0;
        // A large length is refused before any element is read, while small lists skip the
        // question. The size is computed in 64 bits, where the greatest length times the value
        // size still fits.
        if (bytes >= kAdmitStorageFrom && !admit_script_storage(bytes)) return std::unexpected(Error::out_of_memory());
        for (int32_t i = 0; i < len; ++i) {
            // Counted per element, so a long list uses up the script's time like any other loop.
            PENNON_TRY_VOID(activation.context().count_steps(1));
            // The read can run script and fail, which abandons the call. An absent index becomes
            // undefined, so {length: 2, 1: 5} passes undefined and 5.
            auto v = PENNON_TRY(source.get_opt(activation.context().index_name(i), activation, false));
            if (!admit_growth(list)) return std::unexpected(Error::out_of_memory());
            list.push_back(v.value_or(Value()));
        }
    }
    // Checked only after the list is read, so getters on the source run even when `this` is not a
    // function and the result is undefined.
    if (!this_obj.is_function()) return Value();
    return FunctionObject::exec(this_obj, activation, this_value, 1, list, CallReason::Call);
}

namespace {

// Keeps call and apply out of enumeration and protects them from deletion; assignment is still
// allowed.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kPrototype[] = {
    method("call", call, kHidden),
    method("apply", apply, kHidden),
};

}  // namespace

// Function's natives have no ASnative numbers of their own.
constexpr ClassBinding binding{.name = "Function", .call = function, .construct = constructor, .prototype = kPrototype};

}  // namespace function

}  // namespace pennon_core::avm1::globals
