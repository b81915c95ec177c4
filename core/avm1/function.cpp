// Function objects, new, and the super value.
#include "core/avm1/function.hpp"

#include <algorithm>
#include <utility>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/new_instance.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1 {

namespace {

// (A function's own record, as calls and `new` are given it, needs no walk
// past super objects.)
const FunctionData& data_of(Object f) {
    // The caller must know that `f` is a function, as neither way tests for another kind.
    const NativeObject& own = f.ptr()->native;
    return own.kind == NativeObject::Kind::Function ? *own.function() : *f.native().function();
}

bool native_stack_low() {
    if (!stack_guard::below_soft_line(stack_guard::position())) [[likely]]
        return false;
    stack_guard::log_avm1_overflow();
    return true;
}

// Declared ahead because it and `prototype_of` call each other when a chain holds a super object.
Result<Value> super_proto(const SuperObject& s, uint32_t& budget);

// The prototype of an object; a super object's is where its lookups start.
// Every step, nested super objects included, counts toward the limit, so a
// chain that leads back into a super object fails instead of recursing.
Result<Value> prototype_of(Object o, uint32_t& budget) {
    if (budget == 0) return std::unexpected(Error::prototype_recursion_limit());
    --budget;
    if (o.ptr()->native.kind == NativeObject::Kind::Super) return super_proto(o.ptr()->native.super_data(), budget);
    return first_proto(o);
}

// T's prototype taken `times` times; Undefined once a step is not an object.
Result<Value> proto_times(Object t, uint32_t times, uint32_t& budget) {
    // With `times` 0 the answer is `t` itself. A value that is not an object, reached at the very
    // last step, is returned as it stands, so callers test the result again.
    Value cur = Value::object(t);
    for (uint32_t i = 0; i < times; ++i) {
        if (!cur.is_object()) return Value();
        auto next = prototype_of(cur.get_object(), budget);
        if (!next) return next;
        cur = *next;
    }
    return cur;
}

using detail::find_with_slot;

// Goes `depth` levels up from `this`, then one prototype further. For an instance of B, which
// extends A, depth 1 reaches B.prototype and the result is A.prototype.
Result<Value> super_proto(const SuperObject& s, uint32_t& budget) {
    auto reached = proto_times(s.this_obj, s.depth, budget);
    if (!reached) return reached;
    if (!reached->is_object()) return Value();
    return prototype_of(reached->get_object(), budget);
}

}  // namespace

Result<Value> empty_native(Activation&, Object, std::span<const Value>) { return Value(); }

Object FunctionObject::build(pennon_gc::Mutation& mc, const FunctionData& data, std::optional<Value> fn_proto,
                             std::optional<Object> prototype) {
    // Without a prototype object neither name is used, so empty ones do and no strings are made.
    if (!prototype) return build(mc, data, fn_proto, prototype, AvmString(), AvmString());
    return build(mc, data, fn_proto, prototype, AvmString::new_ascii_static(mc, "constructor"),
                 AvmString::new_ascii_static(mc, "prototype"));
}

Object FunctionObject::build(pennon_gc::Mutation& mc, const FunctionData& data, std::optional<Value> fn_proto,
                             std::optional<Object> prototype, AvmString constructor_name, AvmString prototype_name) {
    const Object f = Object::new_plain(mc, fn_proto);
    f.set_native(mc, NativeObject::function_of(mc.alloc<FunctionData>(data)));
    if (prototype) {
        // The function and its prototype point at each other. Both links are hidden from for-in,
        // but only `prototype` is also kept from being deleted.
        prototype->define_value(mc, constructor_name, Value::object(f), attr::DONT_ENUM);
        f.define_value(mc, prototype_name, Value::object(*prototype), attr::DONT_ENUM | attr::DONT_DELETE);
    }
    return f;
}

// The object starts without a prototype and gets `__proto__` as a defined entry. `order` changes
// only the sequence of the definitions: constructor, `__proto__`, prototype when true, and
// prototype, constructor, `__proto__` when false. Values and attributes are the same both ways.
// The sequence matters where entries are listed in map order.
Object FunctionObject::build_class_object(pennon_gc::Mutation& mc, const FunctionData& data, Object fn_proto,
                                          Object prototype, Value constructor, bool order) {
    const Object k = Object::new_without_proto(mc);
    k.set_native(mc, NativeObject::function_of(mc.alloc<FunctionData>(data)));
    const uint16_t a = attr::DONT_ENUM | attr::DONT_DELETE;
    const AvmString ctor = AvmString::new_ascii_static(mc, "constructor");
    const AvmString proto = AvmString::new_ascii_static(mc, "__proto__");
    const AvmString prot = AvmString::new_ascii_static(mc, "prototype");
    if (order) {
        k.define_value(mc, ctor, constructor, a);
        k.define_value(mc, proto, Value::object(fn_proto), a);
        prototype.define_value(mc, ctor, Value::object(k), a);
        k.define_value(mc, prot, Value::object(prototype), a);
    } else {
        k.define_value(mc, prot, Value::object(prototype), a);
        k.define_value(mc, ctor, constructor, a);
        k.define_value(mc, proto, Value::object(fn_proto), a);
        prototype.define_value(mc, ctor, Value::object(k), a);
    }
    return k;
}

// A bytecode body is run by the host and gets `this` as it came, with the depth, reason and
// property id. A native body gets `this` coerced to an object and none of the other three.
Result<Value> FunctionObject::exec(Object callee, Activation& activation, Value this_value, uint8_t depth,
                                   std::span<const Value> args, CallReason reason, uint32_t property_id) {
    const FunctionData& d = data_of(callee);
    if (d.body_kind == FunctionData::BodyKind::Bytecode)
        return activation.host().exec_bytecode(activation, callee, d, this_value, depth, args, reason, property_id);
    // Natives recurse through each other (join, conversions, sort, getters)
    // without a bytecode call in between: they meet the stack guard here.
    if (native_stack_low()) return std::unexpected(Error::native_stack_low());
    auto this_obj = PENNON_TRY(this_value.coerce_to_object_or_bare(activation));
    return d.native(activation, this_obj, args);
}

Result<Value> FunctionObject::exec_constructor(Object callee, Activation& activation, Value this_value, uint8_t depth,
                                               std::span<const Value> args) {
    const FunctionData& d = data_of(callee);
    // Tested before the body kind, so a function that has both a native constructor and a body
    // runs the constructor here and the body in `exec`.
    if (d.constructor) {
        auto o = PENNON_TRY(this_value.coerce_to_object(activation));
        // Where the coercion yields no object, the constructor still gets one to work on, new and
        // without a prototype.
        const Object this_obj = o ? *o : Object::new_without_proto(activation.gc());
        return d.constructor(activation, this_obj, args);
    }
    if (d.body_kind == FunctionData::BodyKind::Bytecode)
        return activation.host().exec_bytecode(activation, callee, d, this_value, depth, args, CallReason::Construct,
                                               0);
    if (native_stack_low()) return std::unexpected(Error::native_stack_low());
    auto this_obj = PENNON_TRY(this_value.coerce_to_object_or_bare(activation));
    return d.native(activation, this_obj, args);
}

Object FunctionObject::new_instance(Object callee, const FunctionData& d, Activation& activation) {
    return detail::new_instance_inline(callee, d, activation);
}

Result<Value> FunctionObject::construct(Object callee, Activation& activation, std::span<const Value> args) {
    const FunctionData& d = data_of(callee);
    const Object obj = new_instance(callee, d, activation);
    // The activation holds the object under construction while the constructor runs. The outer one
    // is put back before the result is tested, so a failed nested `new` does not leave its object
    // behind.
    const Object outer = std::exchange(activation.constructing, obj);
    auto r = exec_constructor(callee, activation, Value::object(obj), 1, args);
    activation.constructing = outer;
    if (!r) return r;
    // A native constructor's result is the value of `new` and need not be `obj`. For other
    // functions the result is dropped: `new F()` gives the instance even if F returns 5.
    if (d.constructor) return r;
    // Counted after the constructor has run, so the properties it added are included.
    note_instance(d, obj.ptr()->properties.len());
    return Value::object(obj);
}

// Makes an object that exists already an instance of `callee`. The links are defined before the
// constructor runs, so its body can read them; SWF 6 gets both, SWF 7 only `__constructor__`. The
// constructor gets no arguments, and its result is dropped, though an error is passed on.
Result<void> FunctionObject::construct_on_existing(Object callee, Activation& activation, Object this_obj) {
    const auto& c = activation.common();
    this_obj.define_value(activation.gc(), c.str___constructor__, Value::object(callee), attr::DONT_ENUM);
    if (activation.swf_version() <= 6)
        this_obj.define_value(activation.gc(), c.str_constructor, Value::object(callee), attr::DONT_ENUM);
    PENNON_TRY_VOID(exec_constructor(callee, activation, Value::object(this_obj), 1, {}));
    return {};
}

Result<Value> SuperObjectOps::proto(const SuperObject& s, Activation&) {
    uint32_t budget = kMaxProtoDepth;
    return super_proto(s, budget);
}

namespace {

// Where the running function keeps the position of the super calls'
// `__constructor__` (a frame without one: a slot of no use).
uint8_t& super_constructor_slot(Activation& activation, uint8_t& spare) {
    const Object f = activation.callee;
    if (!f || f.ptr()->native.kind != NativeObject::Kind::Function) return spare;
    // The reference leads into the function's own record, so a position written there lasts until
    // its next super call.
    return data_of(f).super_constructor_slot;
}

// The own plain entry `__constructor__` of a plain object: what the general
// read finds first there (what Extends puts).
[[gnu::always_inline]] inline std::optional<Value> own_plain_constructor(Object holder, Activation& activation) {
    if (holder.ptr()->native.kind != NativeObject::Kind::None) return std::nullopt;
    const auto& props = holder.ptr()->properties;
    // The hash is of the case-folded name, so one constant serves versions with and without case
    // sensitivity; the flag passed to the search decides how names compare.
    constexpr uint64_t kHash = folded_name_hash("__constructor__");
    uint8_t spare = FunctionData::kNoSlot;
    const uint32_t pos = find_with_slot(props, activation.common().str___constructor__, kHash,
                                        activation.is_case_sensitive(), super_constructor_slot(activation, spare));
    if (pos == PropertyMap<Property>::NONE) return std::nullopt;
    const Property& p = props.value(pos);
    // None here does not mean that there is no constructor, only that this short read cannot
    // answer; `call` then makes the general read.
    if (p.getter || is_hidden(p.attributes, activation.swf_version())) return std::nullopt;
    return p.value;
}

}  // namespace

// Finds the bytecode that `super(...)` would run, without running it. `ctor` is set only together
// with a non-null result. Null covers native constructors, getters, broken chains and errors
// alike, so it does not say that the call would do nothing; `call` settles that.
const Avm1Function* SuperObjectOps::plain_constructor(const SuperObject& s, Activation& activation, Object& ctor) {
    // A few plain levels (a class's own super calls) are walked by their
    // links alone; a super object among them takes the counted walk.
    Object holder = s.this_obj;
    // Depth 1 follows a single link, from the instance to its class's prototype. From depth 9 on,
    // the counted walk is used from the start.
    bool plain = s.depth <= 8;
    for (uint32_t i = 0; plain && i < s.depth; ++i) {
        if (holder.ptr()->native.kind == NativeObject::Kind::Super) {
            plain = false;
            break;
        }
        const Value next = first_proto(holder);
        if (!next.is_object()) return nullptr;
        holder = next.get_object();
    }
    if (!plain) {
        // The walk starts again from `this_obj`, whatever level `holder` had reached. An error
        // becomes null here; `call`, walking the same chain, returns it as an error.
        uint32_t budget = kMaxProtoDepth;
        auto reached = proto_times(s.this_obj, s.depth, budget);
        if (!reached || !reached->is_object()) return nullptr;
        holder = reached->get_object();
    }
    const auto found = own_plain_constructor(holder, activation);
    // (A super object is no function: its storage's kind is not asked.)
    if (!found || !found->is_object()) return nullptr;
    const NativeObject& native = found->get_object().ptr()->native;
    if (native.kind != NativeObject::Kind::Function) return nullptr;
    const FunctionData& d = *native.function();
    // A function with a native constructor is refused even if its body is bytecode, since
    // `exec_constructor` would run the native one.
    if (d.body_kind != FunctionData::BodyKind::Bytecode || d.constructor) return nullptr;
    ctor = found->get_object();
    return d.bytecode.get();
}

Result<Value> SuperObjectOps::call(const SuperObject& s, Activation& activation, std::span<const Value> args) {
    uint32_t budget = kMaxProtoDepth;
    auto reached = proto_times(s.this_obj, s.depth, budget);
    if (!reached) return reached;
    // A chain that ends too early makes the super call do nothing and give Undefined, as does a
    // `__constructor__` that is missing or no function.
    if (!reached->is_object()) return Value();
    const Object holder = reached->get_object();
    std::optional<Value> ctor = own_plain_constructor(holder, activation);
    if (!ctor) ctor = PENNON_TRY(holder.get_opt(activation.common().str___constructor__, activation, false));
    if (!ctor || !ctor->is_object() || !ctor->get_object().is_function()) return Value();
    // The parent's constructor works on the same `this`, one level deeper, so its own super call
    // starts further up. The cap matters because the depth is passed as a byte: 255 + 1 would wrap
    // to 0, and a walk of 0 levels stays at the object itself.
    return FunctionObject::exec_constructor(ctor->get_object(), activation, Value::object(s.this_obj),
                                            static_cast<uint8_t>(std::min<uint32_t>(s.depth + 1u, 255u)), args);
}

}  // namespace pennon_core::avm1
