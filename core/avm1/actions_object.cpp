// Variables, registers, the constant pool, members, objects, arrays, calls,
// enumeration and class relations.
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/bound_text.hpp"
#include "core/avm1/constant_pool.hpp"
#include "core/avm1/construct_call.hpp"
#include "core/avm1/for_in.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/string_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

namespace {

namespace types = swf::avm1::types;
using K = types::ActionKind;
using pennon_wstr::WStr;

Result<AvmString> name_of(Activation& a, const Value& v) { return v.coerce_to_string(a); }

// A member name: whole numbers 0..1023 come from the index-name cache.
Result<AvmString> member_name(Activation& a, const Value& v) {
    // Only real numbers take the shortcut. 7 and 7.0 use the cached name, while 7.5, -1, 1024 and
    // NaN fail the test and are converted to a string, as is a value that is already the string
    // "7". The whole-number test must come before the cast, which would turn 7.5 into 7.
    if (v.is_number()) {
        const double n = v.get_number();
        if (n >= 0 && n <= 1023 && n == std::trunc(n)) return a.context().index_name(static_cast<int64_t>(n));
    }
    return v.coerce_to_string(a);
}

// Failure is reported through `error`, with a count of 0. On success `*error` is left untouched,
// so the caller must give it a starting value that it can recognise afterwards. The signed result
// is reinterpreted, not clamped: a count of -1 comes back as 4294967295.
uint32_t count_of(Activation& a, const Value& v, Error* error) {
    auto n = v.coerce_to_i32(a);
    if (!n) {
        *error = n.error();
        return 0;
    }
    return static_cast<uint32_t>(*n);
}

// The `this` offered to plain function calls: the activation's base object, or undefined when it
// has none.
Value default_this(Activation& a) { return a.base_object ? Value::object(a.base_object) : Value(); }

// Leaves the keys on the stack with the first one on top. If push_own_keys handles the object,
// nothing more is done. Otherwise the list is pushed backwards: keys [a, b] go on as b, then a, so
// the next pop gives a. The end marker is not pushed here; the callers push it first.
void push_keys(Activation& a, Object o) {
    if (push_own_keys(a, o)) return;
    const auto keys = o.get_keys(a, false);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) stack_push(a, Value::string(*it));
}

// The kind test must stay on the left, since function() is only meaningful once the native part is
// known to be a function.
bool is_bytecode_function(Object f) {
    return f.native().kind == NativeObject::Kind::Function &&
           f.native().function()->body_kind == FunctionData::BodyKind::Bytecode;
}

// `new` of a bytecode function reaches its body with no code run before it
// (the prototype is read as stored): the body may collect. Each call action
// that sets the mark clears it after the call, for entries that took none.
void mark_collectable_construct(Activation& a, Object c) {
    // A function whose data holds a separate `constructor` is left unmarked. The mark is
    // context-wide state, not tied to this call, so whoever calls this must clear it once the
    // construction returns.
    if (is_bytecode_function(c) && !c.native().function()->constructor) a.context().collectable_call = true;
}

// The steps of `new` once the class is found, cached or not.
Result<Value> construct_found(Activation& a, Value ctor, std::span<const Value> args) {
    // Conversion to an object comes before the mark is set, so an error here returns with no mark
    // to clear.
    const Object c = PENNON_TRY(ctor.coerce_to_object_or_bare(a));
    mark_collectable_construct(a, c);
    auto made = c.construct(a, args);
    // The result is kept in `made` so that the mark is cleared on success and on error alike.
    // Returning straight from the call would leave it set for a later, unrelated call.
    a.context().collectable_call = false;
    return made;
}

// `new` takes its name whole, so a path is no variable's path here; and
// `arguments` or `super` may still wait to be made.
bool plain_class_name(WStr name) {
    // Any dot, slash or colon rules the name out: "Foo" may pass, "pkg.Foo" and "a:Foo" do not. An
    // empty name has nothing to reject in the loop and is decided by the last test alone.
    for (uint32_t i = 0; i < name.len(); ++i) {
        const uint16_t c = name.at(i);
        if (c == u'.' || c == u'/' || c == u':') return false;
    }
    return !may_name_deferred_local(name);
}

// A colon counts in every case, a dot only when `dot` is set. A slash is not looked for.
bool has_separator(WStr s, bool dot) {
    for (uint32_t i = 0; i < s.len(); ++i)
        if (s.at(i) == u':' || (dot && s.at(i) == u'.')) return true;
    return false;
}

}  // namespace

// Each case takes its operands from the top of the stack down, so the pops run in the reverse of
// the order in which they were pushed. PENNON_TRY leaves at the first error, and operands popped
// by then are not put back.
Result<ActionOutcome> object_action(Activation& a, const types::Action& action) {
    Avm1& rt = *a.avm1;
    switch (action.kind) {
        case K::GetVariable: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            const CallableValue found = PENNON_TRY(get_variable(a, name));
            // Only string results are noted, together with the object they were found on and the
            // name they were read by.
            if (found.value.is_string()) note_bound_text_read(a, found.bound, name, found.value);
            stack_push(a, a.swf_version() < 5 ? found.value.as_swf4_variable() : found.value);
            break;
        }
        case K::SetVariable: {
            // Reads noted so far are dropped before the assignment runs, so they do not carry past
            // a write. DefineLocal and SetMember do the same.
            a.bound_text_reads.clear();
            const Value value = pop(a);
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            PENNON_TRY_VOID(set_variable(a, name, value));
            break;
        }
        case K::DefineLocal: {
            a.bound_text_reads.clear();
            const Value value = pop(a);
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            PENNON_TRY_VOID(define_local(a, name, value));
            break;
        }
        case K::DefineLocal2: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            // Must precede the scope tests, because a local such as `arguments` may still be
            // waiting to be made when this action runs.
            specials_before_lookup(a, name);
            // Finds out whether the code runs inside a function's local scope. The walk goes
            // outwards and stops at the first Target scope, so a Local scope beyond a target does
            // not count.
            bool local = false;
            for (auto s = a.scope; s; s = s->parent) {
                if (s->kind == ScopeKind::Local) {
                    local = true;
                    break;
                }
                if (s->kind == ScopeKind::Target) break;
            }
            // Outside a function, a name such as "a.b" is treated as a variable path. It is set to
            // undefined only if the lookup gave undefined and no holder, so an existing variable
            // keeps its value. Inside a function the same text is taken as one plain local name.
            if (!local && has_separator(name, true)) {
                const CallableValue found = PENNON_TRY(get_variable(a, name));
                if (found.value.is_undefined() && !found.bound) PENNON_TRY_VOID(set_variable(a, name, Value()));
            } else if (!a.scope->values.has_property(a, name)) {
                // Reached only when the innermost scope lacks the name. Declaring x again after x
                // = 5 therefore leaves 5 in place.
                PENNON_TRY_VOID(scope_define_local(a.scope, name, Value(), a));
            }
            break;
        }
        case K::StoreRegister: {
            // The value is popped and pushed straight back, so the stack ends as it began and the
            // value can still be used, as in a chained assignment.
            const Value top = pop(a);
            stack_push(a, top);
            store_register(a, action.get<types::StoreRegister>()->register_, top);
            break;
        }
        case K::ConstantPool: {
            // A new pool is built each time; the earlier one is not edited, so holders of it keep
            // their constants. Entries keep the payload's order, duplicates included, because
            // bytecode refers to constants by index.
            auto pool = pennon_gc::Gc<ConstantPool>::make(a.gc());
            auto& values = pool.write(a.gc()).values;
            for (swf::SwfStr s : action.get<types::ConstantPool>()->strings) {
                const AvmString text = payload_text(a, s);
                values.push_back(Value::string(a.strings().intern(text)));
            }
            // Both places are set: the runtime holds the latest pool and this activation switches
            // to it at once.
            rt.constant_pool = pool;
            a.constant_pool = pool;
            break;
        }
        case K::GetMember: {
            const Value name_value = pop(a);
            const AvmString name = PENNON_TRY(member_name(a, name_value));
            const Value object = pop(a);
            // When string_length has an answer, the string is never converted to an object. For
            // other names it gives nothing and the general path below is taken.
            if (object.is_string()) {
                if (auto length = string_length(a, object.get_string(), name)) {
                    stack_push(a, *length);
                    break;
                }
            }
            const auto field = bound_text_field_object(a, object, name);
            const Object o = field ? *field : PENNON_TRY(object.coerce_to_object_or_bare(a));
            const Value v = PENNON_TRY(o.get(name, a));
            if (v.is_string()) note_bound_text_read(a, o, name, v);
            stack_push(a, v);
            break;
        }
        case K::SetMember: {
            const Value value = pop(a);
            const AvmString name = PENNON_TRY(member_name(a, pop(a)));
            const Value receiver = pop(a);
            // The field lookup runs before the clear on the next line, so it can still see the
            // reads noted so far. Swapping the two would take them away first.
            const auto field = bound_text_field_object(a, receiver, name);
            a.bound_text_reads.clear();
            const Object o = field ? *field : PENNON_TRY(receiver.coerce_to_object_or_bare(a));
            PENNON_TRY_VOID(o.set_internal(name, value, a));
            break;
        }
        case K::GetProperty: {
            // No property is read in this switch. The index and the target are popped and
            // undefined is pushed, so the stack keeps the depth that the following bytecode
            // expects.
            pop(a);
            const Value target = pop(a);
            PENNON_WARN(kActivationTarget, "GetProperty: Invalid target {}", target.debug());
            stack_push(a, Value());
            break;
        }
        case K::SetProperty: {
            // Value, index and target are all removed and nothing is pushed, as this action has no
            // result.
            pop(a);
            pop(a);
            const Value target = pop(a);
            PENNON_WARN(kActivationTarget, "SetProperty: Invalid target {}", target.debug());
            break;
        }
        case K::Delete: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            const Value object = pop(a);
            if (auto o = object.as_object(a)) {
                stack_push(a, Value::boolean(o->delete_property(a, name)));
            } else {
                PENNON_WARN(kActivationTarget, "Cannot delete property {} from {}", name, object.debug());
                stack_push(a, Value::boolean(false));
            }
            break;
        }
        case K::Delete2: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            const WStr text = name;
            specials_before_lookup(a, text);
            // Looks for the last separator by scanning from the end. "a.b.c" splits at index 3:
            // the variable "a.b" is looked up and "c" is deleted from it. The loop condition steps
            // the index down before use, so an empty name ends the loop at once and is treated as
            // a plain name.
            std::optional<uint32_t> at;
            for (uint32_t i = text.len(); i-- > 0;)
                if (text.at(i) == u'.' || text.at(i) == u':') {
                    at = i;
                    break;
                }
            if (!at) {
                // Without a separator the name is removed through the scope chain.
                stack_push(a, Value::boolean(scope_delete(a.scope, name, a)));
                break;
            }
            const CallableValue holder = PENNON_TRY(get_variable(a, AvmString::make(a.gc(), text.slice(0, *at))));
            if (auto o = holder.value.as_object(a)) {
                stack_push(a, Value::boolean(o->delete_property(a, text.slice_from(*at + 1))));
            } else {
                // A null or undefined holder stays silent; only other primitives give the trace
                // message. Both push false.
                if (!holder.value.is_nullish())
                    rt.emit_trace(
                        "Parameters of primitive types are no longer coerced into the required type - Object.");
                stack_push(a, Value::boolean(false));
            }
            break;
        }
        case K::InitArray: {
            const double n = PENNON_TRY(pop(a).coerce_to_f64(a));
            // NaN passes both comparisons, so it is turned into 0 below before the cast and gives
            // an empty array. A fraction is cut off: 2.9 asks for 2 elements. A count out of range
            // yields undefined and leaves the elements on the stack.
            if (n < 0 || n > 2147483647.0) {
                stack_push(a, Value());
                break;
            }
            const auto length = static_cast<int32_t>(std::isnan(n) ? 0 : n);
            // A count past the stack takes what is there; the rest stay holes.
            const size_t available = std::min<size_t>(static_cast<size_t>(length), rt.stack_len());
            if (available < static_cast<size_t>(length))
                PENNON_WARN(kActivationTarget, "InitArray: {} elements asked, {} on the stack", length, available);
            CallArgs values = pop_call_args(a, static_cast<uint32_t>(available));
            const Object array = make_array(a, values);
            // With 5 elements asked and 3 on the stack, the array gets those 3 and its length is
            // then raised to 5, leaving indexes 3 and 4 empty.
            if (available < static_cast<size_t>(length)) array.set_length(a.gc(), a.swf_version(), length);
            stack_push(a, Value::object(array));
            break;
        }
        case K::InitObject: {
            const double n = PENNON_TRY(pop(a).coerce_to_f64(a));
            if (n < 0 || n > 2147483647.0) {
                stack_push(a, Value());
                break;
            }
            const auto pairs = static_cast<size_t>(std::isnan(n) ? 0 : n);
            // Each pair needs two stack entries. With 5 entries and 4 pairs asked, 2 pairs are
            // taken and the fifth entry stays where it is.
            const size_t available = std::min(pairs, rt.stack_len() / 2);
            if (available < pairs)
                PENNON_WARN(kActivationTarget, "InitObject: {} pairs asked, {} on the stack", pairs, available);
            const GlobalEnv& env = rt.env_for(a.swf_version());
            const Object o = Object::new_plain(a, Value::object(env.object_proto), available);
            // The value lies above its name. Pairs are stored from the top down, so the pair
            // pushed first is stored last: if "a", 1 and then "a", 2 were pushed, the object ends
            // with a = 1.
            for (size_t i = 0; i < available; ++i) {
                const Value value = pop(a);
                const AvmString name = PENNON_TRY(name_of(a, pop(a)));
                PENNON_TRY_VOID(o.set_internal(name, value, a));
            }
            stack_push(a, Value::object(o));
            break;
        }
        case K::NewObject: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            Error error = Error::execution_timeout();
            const uint32_t count = count_of(a, pop(a), &error);
            if (error.kind() != Error::Kind::ExecutionTimeout) return std::unexpected(error);
            // The arguments leave the stack before the class is looked up, so a failing lookup
            // does not leave them behind.
            const auto args = pop_call_args(a, count);
            const CallableValue ctor = PENNON_TRY(resolve(a, name));
            stack_push(a, PENNON_TRY(construct_found(a, ctor.value, args)));
            break;
        }
        // Both actions share one operand order from the top: name, object, count, arguments. They
        // differ only in calling or constructing what they find.
        case K::NewMethod:
        case K::CallMethod: {
            const Value name_value = pop(a);
            const Value object = pop(a);
            const double count_f = PENNON_TRY(pop(a).coerce_to_f64(a));
            const auto args = pop_call_args(a, static_cast<uint32_t>(f64_to_i32(count_f)));
            // The test comes after the arguments were popped, so a call on null or undefined still
            // consumes all its operands and gives undefined in exchange.
            if (object.is_nullish()) {
                stack_push(a, Value());
                break;
            }
            // A method on a string primitive is tried directly first. When call_string_method has
            // no answer, the string is converted to an object and the ordinary member call runs.
            if (action.kind == K::CallMethod && object.is_string() && name_value.is_string()) {
                if (auto r = call_string_method(a, object.get_string(), name_value.get_string(), args)) {
                    stack_push(a, PENNON_TRY(std::move(*r)));
                    break;
                }
            }
            const Object o = PENNON_TRY(object.coerce_to_object_or_bare(a));
            // An undefined name becomes the empty string, and an empty name means the object
            // itself is the function to call or construct, not a member of it.
            const AvmString name =
                name_value.is_undefined() ? a.common().empty().as_string() : PENNON_TRY(name_value.coerce_to_string(a));
            if (action.kind == K::CallMethod) {
                if (name.len() == 0) stack_push(a, PENNON_TRY(o.call(a, Value(), args)));
                else stack_push(a, PENNON_TRY(o.call_method(name, args, a, CallReason::Call, true)));
            } else if (name.len() == 0) {
                stack_push(a, PENNON_TRY(o.construct(a, args)));
            } else {
                const Value ctor = PENNON_TRY(o.get(name, a));
                if (!ctor.is_object()) {
                    PENNON_WARN(kActivationTarget, "Tried to construct with non-object constructor {}", ctor.debug());
                    stack_push(a, Value());
                } else {
                    mark_collectable_construct(a, ctor.get_object());
                    auto made = ctor.get_object().construct(a, args);
                    // Cleared before PENNON_TRY looks at the result, since an error would leave
                    // this function with the mark still set.
                    a.context().collectable_call = false;
                    stack_push(a, PENNON_TRY(std::move(made)));
                }
            }
            break;
        }
        case K::CallFunction: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            Error error = Error::execution_timeout();
            const uint32_t count = count_of(a, pop(a), &error);
            if (error.kind() != Error::Kind::ExecutionTimeout) return std::unexpected(error);
            const auto args = pop_call_args(a, count);
            const CallableValue f = PENNON_TRY(get_variable(a, name));
            // The mark is set only now, after name, count, arguments and lookup are done, so code
            // run by those steps does not see it. It is cleared straight after the call, before
            // the result is tested.
            if (f.value.is_object() && is_bytecode_function(f.value.get_object())) a.context().collectable_call = true;
            auto called = f.call_with_default_this(default_this(a), a, args);
            a.context().collectable_call = false;
            stack_push(a, PENNON_TRY(std::move(called)));
            break;
        }
        case K::Enumerate: {
            const AvmString name = PENNON_TRY(name_of(a, pop(a)));
            const CallableValue found = PENNON_TRY(get_variable(a, name));
            // The undefined end marker goes below the keys. For keys [a, b] the pops give a, b,
            // undefined, and a loop ends there. It is pushed even when the value is no object, so
            // such a loop ends at once.
            stack_push(a, Value());
            if (auto o = found.value.as_object(a)) push_keys(a, *o);
            else PENNON_ERROR(kActivationTarget, "Cannot enumerate {}", name);
            break;
        }
        case K::Enumerate2: {
            const Value v = pop(a);
            // Same marker and key order as Enumerate, but the value comes from the stack and not
            // from a variable name.
            stack_push(a, Value());
            if (auto o = v.as_object(a)) push_keys(a, *o);
            else PENNON_WARN(kActivationTarget, "Cannot enumerate properties of {}", v.debug());
            break;
        }
        case K::TypeOf: stack_push(a, Value::string(pop(a).type_name(a))); break;
        case K::InstanceOf: {
            // The constructor is on top here and the object below it. CastOp has them the other
            // way round, so the pops cannot be shared.
            const Value ctor = pop(a), obj = pop(a);
            stack_push(a, Value::boolean(PENNON_TRY(obj.instance_of(ctor, a))));
            break;
        }
        case K::CastOp: {
            const Value obj = pop(a), ctor = pop(a);
            // A cast gives back the object itself when it is an instance, else null; a failed
            // match is not an error.
            if (obj.is_object() || obj.is_movie_clip()) {
                stack_push(a, PENNON_TRY(obj.instance_of(ctor, a)) ? obj : Value::null());
            } else {
                // The converted object is thrown away, as a primitive always casts to null. The
                // conversion is still made so that its error, if any, is passed on.
                PENNON_TRY(obj.coerce_to_object(a));
                stack_push(a, Value::null());
            }
            break;
        }
        case K::Extends: {
            // The superclass is on top, the subclass below it.
            const Object super_class = PENNON_TRY(pop(a).coerce_to_object_or_bare(a));
            const Object sub_class = PENNON_TRY(pop(a).coerce_to_object_or_bare(a));
            // The common (interned) names: the construction's reads find
            // their entries by the string itself.
            const auto& c = a.common();
            const Value super_proto = PENNON_TRY(super_class.get(c.str_prototype, a));
            // The subclass gets a fresh prototype object that inherits from the superclass's
            // prototype. It replaces the one stored before, so members put on the earlier object
            // are not found through the subclass's `prototype`; methods have to be added after
            // this action.
            const Object proto = Object::new_plain(a, super_proto, 2);
            proto.define_value(a.gc(), c.str_constructor, Value::object(super_class), attr::DONT_ENUM);
            proto.define_value(a.gc(), c.str___constructor__, Value::object(super_class), attr::DONT_ENUM);
            PENNON_TRY_VOID(sub_class.set_internal(c.str_prototype, Value::object(proto), a));
            break;
        }
        case K::ImplementsOp: {
            const Value ctor_value = pop(a);
            auto ctor = ctor_value.as_object(a);
            if (!ctor) PENNON_WARN(kActivationTarget, "ImplementsOp: primitive not coerced into object");
            const Value count_value = pop(a);
            uint32_t count = 0;
            // An object or clip as the count is not converted, so no script of its own runs; the
            // count stays 0 and no interfaces are popped.
            if (count_value.is_object() || count_value.is_movie_clip())
                PENNON_WARN(kActivationTarget, "ImplementsOp: Object not coerced into number");
            else count = static_cast<uint32_t>(PENNON_TRY(count_value.coerce_to_i32(a)));
            // The cap must follow the unsigned cast: a count of -1 has become 4294967295 and is
            // cut to the stack length here.
            count = static_cast<uint32_t>(std::min<size_t>(count, rt.stack_len()));
            std::vector<Object> interfaces;
            const WStr prototype = WStr::from_latin1("prototype");
            // Every counted entry is popped, including primitives and classes without an object as
            // prototype, which add nothing to the list.
            for (uint32_t i = 0; i < count; ++i) {
                const Value v = pop(a);
                if (auto o = v.as_object(a)) {
                    auto p = o->get_data(prototype, a.swf_version());
                    if (p && p->is_object()) interfaces.push_back(p->get_object());
                } else {
                    PENNON_WARN(kActivationTarget, "ImplementsOp: primitive not coerced into object");
                }
            }
            // The version test stands after the loop so that the operands are consumed in older
            // versions too, where the list is simply dropped.
            if (a.swf_version() >= 7 && ctor) {
                auto p = ctor->get_data(prototype, a.swf_version());
                if (p)
                    if (auto po = p->as_object(a)) po->set_interfaces(a.gc(), std::move(interfaces));
            }
            break;
        }
        case K::TargetPath: {
            const Object o = PENNON_TRY(pop(a).coerce_to_object_or_bare(a));
            // Undefined is pushed when the host has no display path for the object.
            const auto path = a.host().display_path(a, o);
            stack_push(a, path ? Value::string(*path) : Value());
            break;
        }
        default:
            // Timeline, movie and control actions are dispatched before this switch.
            break;
    }
    return ActionOutcome::cont();
}

Result<void> new_object_general(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count) {
    // Expects name and count to be off the stack already, with the arguments on top. They are
    // popped before the lookup, as in NewObject.
    const auto args = pop_call_args(a, count);
    // Only a plain class name may use the cache, as `resolve` must handle paths and names of
    // locals not yet made. Both ways end in construct_found.
    const CallableValue ctor =
        PENNON_TRY(plain_class_name(name) ? get_variable_cached(a, name, cache) : resolve(a, name));
    stack_push(a, PENNON_TRY(construct_found(a, ctor.value, args)));
    return {};
}

}  // namespace pennon_core::avm1::detail
