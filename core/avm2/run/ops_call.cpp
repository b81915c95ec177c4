// Call, construct and object-creation ops. Arguments stay on the caller's
// operand stack and reach the callee as a window.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/run/ops.hpp"
#include "core/avm2/run/prototype_forwarders.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2::ops {

using verify::OpCode;

namespace {

// Carries out the interpreter's calls, constructions and object-making instructions. Calls and
// constructions lower sp past their operands and usually pass the callee a window over the slots
// that still hold the arguments; a result is pushed only once the callee has succeeded. A property
// call tries a remembered method trait first, then a primitive's prototype function, and last the
// general path with the completed name. What is remembered is keyed by the op's address, the
// vtable and the machine's run number. Functions and classes made here capture the scope chain as
// it stands at that moment.
pennon_gc::Gc<Multiname> pooled(const Op& op) { return pennon_gc::Gc<Multiname>::from_ptr(op.ref<Multiname>()); }

// The activation's scope chain with its local scopes after the outer ones.
ScopeChain current_scope(Activation& a) {
    // The scope stack belongs to the machine, so entries below scope_depth are not this
    // activation's and must stay out. With a depth of 3 and five scopes, entries 3 and 4 are
    // copied. Being a copy, the chain does not change when scopes are pushed later.
    std::vector<Scope> local(a.m.scopes.begin() + a.scope_depth, a.m.scopes.end());
    return a.outer.chain(a.cx().mc(), local);
}

// Gives an empty handle for null, primitives and other kinds of object. The kind is tested first
// because the static_cast checks nothing itself.
ClassObject as_class_object(Value v) {
    if (!v.is_object() || v.as_object().kind != ObjectKind::ClassObject) return ClassObject();
    return ClassObject::from_ptr(static_cast<const ClassObjectData*>(v.as_object().ptr.get()));
}

// The method trait a static name finds on an object's vtable, by the op's
// site: a trait map holds the same traits for a vtable's life, and a method
// trait is called before anything the object itself holds (dynamic
// properties, prototypes, proxies, XML children). Null when the name finds
// no method there: the full call path decides.
const BoundMethod* property_call_method(Avm2& m, const Op& op, const Multiname& name, const VTableData* vt) {
    // The entry is compared in full, since it may have been filled for another op, another
    // receiver class or an earlier run. A null bound is a valid hit too: it records that the name
    // finds no method, which spares a second lookup.
    CallSites::Entry& site = m.property_sites.at(&op);
    if (site.op == &op && site.vtable == vt && site.run == m.property_sites.run) [[likely]]
        return site.bound;
    const BoundMethod* bound = nullptr;
    // Slots and accessors are traits as well, but they leave bound null, because their value must
    // be read before it can be called.
    if (const auto p = get_trait_static(m.cx.mc(), VTable::from_ptr(vt), name, pooled(op));
        p && p->kind == Property::Kind::Method)
        bound = vt->find_method(p->id);
    site = CallSites::Entry{&op, vt, bound, nullptr, m.property_sites.run};
    return bound;
}

// What a public call on a primitive calls when its name is no trait of the
// receiver's class: the function the class's prototype holds under the
// name, or, when that is one of the library's forwarders and the count of
// arguments fits, the forwarder's AS3 method straight. Whether the name is
// a trait and which forwarder the name found first are kept by the op's
// site for the run; each call reads the prototype's property again. Empty:
// the full call path decides. The entries point into the library's unit
// and its classes' vtables, which live as long as the machine; a run
// number is unique in the process, so entries of another machine on the
// thread never hold.
struct PrimitiveCall {
    // Set when the forwarder can be skipped; function is then empty. When both are empty the
    // caller goes on to the general path.
    const BoundMethod* bound = nullptr;
    std::optional<Object> function;
};

// Works in two stages: a miss fills the site with what holds for the whole run, then the common
// tail decides this one call from the prototype's present property and argc.
PrimitiveCall primitive_call(Avm2& m, const Op& op, const Multiname& name, Value recv, const VTableData* vt,
                             uint32_t argc) {
    struct Site {
        const void* op = nullptr;
        const VTableData* vtable = nullptr;
        // False also for names that are not plain public, so such an op leaves at once on later
        // calls.
        bool no_trait = false;
        const MethodData* forwarder = nullptr;
        const BoundMethod* bound = nullptr;
        uint32_t min_args = 0, max_args = 0;
        uint64_t run = 0;
    };
    thread_local std::array<Site, CallSites::kEntries> sites{};
    // Shifting drops the low four address bits, so address 0x1230 gives 0x123 before masking. The
    // mask works as a modulo only while kEntries is a power of two.
    Site& site = sites[(reinterpret_cast<std::uintptr_t>(&op) >> 4) & (CallSites::kEntries - 1)];
    if (site.op != &op || site.vtable != vt || site.run != m.property_sites.run) [[unlikely]] {
        // The whole entry is replaced before the lookups, so an early return cannot leave a
        // forwarder from the previous op behind.
        site = Site{&op, vt, false, nullptr, nullptr, 0, 0, m.property_sites.run};
        site.no_trait = is_plain_public(name) && !get_trait_static(m.cx.mc(), VTable::from_ptr(vt), name, pooled(op));
        if (!site.no_trait) return {};
        // The forwarder is looked up by the method behind the prototype's function. If that is no
        // known forwarder, bound stays null and later calls use the function itself.
        if (const auto f = prototype_function(m, recv, name.name))
            if (const PrototypeForwarder* fw =
                    prototype_forwarder(m, primitive_class(m, recv).get(), forwarder_method(*f))) {
                site.forwarder = fw->forwarder;
                site.bound = vt->find_method(fw->disp);
                site.min_args = fw->min_args;
                site.max_args = fw->max_args;
            }
    }
    if (!site.no_trait) return {};
    // Script can replace a prototype's function between two calls, so the property is read afresh
    // and compared below with the forwarder the site recorded.
    const auto f = prototype_function(m, recv, name.name);
    if (!f) return {};
    // A count outside the range goes through the function instead. With min_args 1 and max_args 2,
    // calls with one or two arguments take the method straight, and calls with none or three do
    // not.
    if (site.bound && argc >= site.min_args && argc <= site.max_args && forwarder_method(*f) == site.forwarder)
        return {site.bound, std::nullopt};
    return {nullptr, f};
}

// CallProperty, CallPropLex and CallPropVoid.
Status call_property(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    const uint32_t n = op.a;
    // A name complete in the pool, called on an object or a primitive: its
    // method trait straight, as call_property_value would call it. A
    // primitive's traits are those of its builtin class, so its kind picks
    // the vtable; null and undefined take the full path for their errors.
    const Multiname& pool_name = *op.ref<Multiname>();
    constexpr uint8_t kNotStatic =
        MultinameFlags::HAS_LAZY_NAME | MultinameFlags::HAS_LAZY_NS | MultinameFlags::ATTRIBUTE;
    // For a name without run-time parts the receiver lies directly below the arguments: with n = 2
    // it is sp[-3]. The cast to int matters, because negating the unsigned n would wrap to a huge
    // index. CallPropLex is kept out since its lexical flag is an argument of call_property_value.
    if (op.code != OpCode::CallPropLex && !(pool_name.flags.bits & kNotStatic) && !sp[-int(n) - 1].is_nullish()) {
        const Value recv = sp[-int(n) - 1];
        const VTableData* const vt =
            recv.is_object() ? recv.as_object().ptr->vtable.get() : value_vtable(m, recv).get();
        const BoundMethod* b = vt ? property_call_method(m, op, pool_name, vt) : nullptr;
        if (!b && vt && !recv.is_object()) {
            const PrimitiveCall c = primitive_call(m, op, pool_name, recv, vt, n);
            b = c.bound;
            if (c.function) {
                // Afterwards sp points at the receiver's slot and the arguments start one above
                // it. The result later overwrites the receiver, so recv was copied out first.
                sp -= n + 1;
                auto r = PENNON_TRY(call_value(m, Value::object(*c.function), recv, FunctionArgs(sp + 1, n)));
                if (op.code != OpCode::CallPropVoid) *sp++ = word_copy(r);
                return {};
            }
        }
        if (b) {
            sp -= n + 1;
            const FunctionArgs args(sp + 1, n);
            const Method method = b->method;
            // The receiver and arguments stay in the caller's frame meanwhile.
            m.collectable_call = !method->is_native && m.in_collectable_loop();
            // Natives ignore the scope chain.
            auto r = PENNON_TRY(method->is_native && method->native
                                    ? exec_native(m, method, method->native, a.outer, recv, b->super_object, args)
                                    : exec_method(m, method, b->scope ? *b->scope : ScopeChain{m.cx.builtin_domain, {}},
                                                  recv, b->super_object, args, FunctionObject()));
            if (op.code != OpCode::CallPropVoid) *sp++ = word_copy(r);
            return {};
        }
    }
    // Here the stack holds the receiver, then the name's run-time parts if it has them, then the
    // arguments.
    sp -= n;
    const FunctionArgs args(sp, n);
    // A second cursor pops the name parts, so that sp can be set once, to the receiver's slot,
    // when the name is complete. The argument window above stays untouched by this.
    Value* top = sp;
    auto name = PENNON_TRY(complete_name(a, top, *op.ref<Multiname>()));
    const Value recv = top[-1];
    sp = top - 1;
    // The pooled handle goes along only when completing the name changed no flags. A name with
    // run-time parts loses its lazy bits, so the bits differ and an empty handle is passed: the
    // pooled form would lack the parts just popped.
    auto r = PENNON_TRY(call_property_value(
        m, recv, name, args, op.code == OpCode::CallPropLex,
        name.flags.bits == op.ref<Multiname>()->flags.bits ? pooled(op) : pennon_gc::Gc<Multiname>()));
    if (op.code != OpCode::CallPropVoid) *sp++ = word_copy(r);
    return {};
}

}  // namespace

// In the cases handled here the receiver sits below the arguments, and Call has the function below
// that again. For CallMethod and the two native forms op.f0 tells whether a result is pushed; when
// it is clear, the value is dropped.
Status call(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    const uint32_t n = op.a;
    switch (op.code) {
        case OpCode::CallMethod: {
            sp -= n;
            const FunctionArgs args(sp, n);
            const Value recv = *--sp;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, nullptr));
            // op.b picks the method by number, so no name is resolved. The null check above has to
            // come first, as there is no class to dispatch on.
            auto r = PENNON_TRY(call_method_disp(m, recv, static_cast<uint32_t>(op.b), args));
            if (op.f0) *sp++ = word_copy(r);
            return {};
        }
        case OpCode::CallNative: {
            sp -= n;
            const FunctionArgs args(sp, n);
            const Value recv = *--sp;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, nullptr));
            // op.b holds the native function's address itself. It is entered directly, without a
            // method object or exec_native.
            auto r = PENNON_TRY(reinterpret_cast<NativeMethod>(op.b)(a.cx(), recv, args));
            if (op.f0) *sp++ = word_copy(r);
            return {};
        }
        case OpCode::CallNativeWithDefaults: {
            const auto& rec = *op.ref<verify::NativeCallWithDefaultsData>();
            sp -= n;
            // The defaults must follow the passed arguments without a gap, so both are copied into
            // a local window. With n = 1 and two defaults, all[0] is the argument, all[1] and
            // all[2] are the defaults, and the native sees three values.
            Value all[4];
            for (uint32_t i = 0; i < n && i < 4; ++i) all[i] = sp[i];
            for (size_t i = 0; i < rec.defaults.size() && n + i < 4; ++i) all[n + i] = rec.defaults[i];
            const Value recv = *--sp;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, nullptr));
            auto r = PENNON_TRY(rec.native(a.cx(), recv, FunctionArgs(all, n + rec.defaults.size())));
            if (op.f0) *sp++ = word_copy(r);
            return {};
        }
        case OpCode::Call: {
            sp -= n;
            const FunctionArgs args(sp, n);
            const Value recv = *--sp;
            const Value f = *--sp;
            // A function of bytecode is entered at once, its value and
            // arguments still in the caller's frame.
            if (f.is_object() && f.as_object().kind == ObjectKind::FunctionObject &&
                !static_cast<const FunctionObjectData*>(f.as_object().ptr.get())->method->is_native)
                m.collectable_call = m.in_collectable_loop();
            auto r = PENNON_TRY(call_value(m, f, recv, args));
            *sp++ = word_copy(r);
            return {};
        }
        case OpCode::CallProperty:
        case OpCode::CallPropLex:
        case OpCode::CallPropVoid: return call_property(a, sp, op);
        case OpCode::CallStatic: {
            const Method method = Method::from_ptr(op.ref<MethodData>());
            sp -= n;
            const FunctionArgs args(sp, n);
            Value recv = *--sp;
            // The receiver is coerced to the method's bound class before a scope chain or function
            // object is made, so a failed coercion costs neither.
            auto c = PENNON_TRY(coerce_value_to_type(m, recv, method->bound_class));
            const ScopeChain scope = current_scope(a);
            const FunctionObject f = function_from_method(a.cx(), method, scope, std::nullopt, method->bound_super);
            recv = c;
            // A receiver that is still null or undefined is replaced by the outermost scope's
            // value, which is at the front because outer scopes precede local ones. Without scopes
            // it stays as it is.
            if (recv.is_nullish() && scope.scopes && !scope.scopes->empty()) recv = scope.scopes->front().value;
            auto r = PENNON_TRY(exec_method(m, method, scope, recv, method->bound_super, args, f));
            *sp++ = word_copy(r);
            return {};
        }
        case OpCode::CallSuper: {
            sp -= n;
            const FunctionArgs args(sp, n);
            Value* top = sp;
            auto name = PENNON_TRY(complete_name(a, top, *op.ref<Multiname>()));
            const Value recv = top[-1];
            sp = top - 1;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
            const ClassObject s = a.bound_super;
            // The lookup uses the superclass's vtable and not the receiver's; otherwise an
            // override in the receiver's own class would be found and could call itself without
            // end.
            const VTable vt = s->instance_vtable;
            // An attribute name never matches a trait, so it ends in the 1070 error below.
            const auto p = name.is_attribute() ? std::nullopt : vt->shape->trait_map.get_for_multiname(name);
            const auto not_found = [&] {
                WString t = WString::from_wstr(name.to_qualified_name(a.cx().mc()).as_wstr());
                WString c = WString::from_wstr(s->i_class->name.to_qualified_name_err_message(a.cx().mc()).as_wstr());
                return Error::make(ErrorClass::ReferenceError, 1070, {t.as_wstr(), c.as_wstr()});
            };
            if (!p) return fail(not_found());
            Result<Value> r = Value::undefined();
            switch (p->kind) {
                case Property::Kind::Method: {
                    const BoundMethod& b = vt->method(p->id);
                    r = exec_method(m, b.method, b.scope ? *b.scope : a.outer, recv, b.super_object, args,
                                    FunctionObject());
                    break;
                }
                case Property::Kind::Virtual: {
                    if (!p->get) return fail(make_reference_error(a.cx(), 1077, name, s->i_class));
                    const BoundMethod& b = vt->method(*p->get);
                    // For an accessor the getter runs first, with no arguments, and what it
                    // returns is then called with the original receiver and arguments.
                    auto g = exec_method(m, b.method, b.scope ? *b.scope : a.outer, recv, b.super_object, {},
                                         FunctionObject());
                    PENNON_TRY_VOID(g);
                    r = call_value(m, *g, recv, args);
                    break;
                }
                // What remains are slots: the function is the value stored in the receiver's slot.
                default: r = call_value(m, recv.as_object().ptr->slots[p->id], recv, args); break;
            }
            PENNON_TRY_VOID(r);
            *sp++ = word_copy(*r);
            return {};
        }
        default: return fail(corrupt_error());
    }
}

// The arguments are taken off before the switch, so each case finds sp just above its own operand:
// the constructor, the receiver, or the run-time parts of a name.
Status construct(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    const uint32_t n = op.a;
    sp -= n;
    const FunctionArgs args(sp, n);
    switch (op.code) {
        case OpCode::Construct: {
            const Value ctor = *--sp;
            auto r = PENNON_TRY(construct_value(m, ctor, args));
            *sp++ = word_copy(r);
            return {};
        }
        case OpCode::ConstructSlot: {
            const Value recv = *--sp;
            if (!recv.is_object()) return fail(null_receiver_error(m, recv, nullptr));
            auto r = PENNON_TRY(construct_value(m, recv.as_object().ptr->slots[op.b], args));
            *sp++ = word_copy(r);
            return {};
        }
        case OpCode::ConstructSuper: {
            const Value recv = *--sp;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, nullptr));
            if (!a.bound_super) return fail(corrupt_error());
            // Runs the superclass's initializer on the object that already exists. Nothing is made
            // and nothing is pushed.
            return call_init(m, a.bound_super, recv, args);
        }
        case OpCode::ConstructProp: {
            Value* top = sp;
            auto name = PENNON_TRY(complete_name(a, top, *op.ref<Multiname>()));
            const Value recv = top[-1];
            sp = top - 1;
            if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
            const VTable vt = value_vtable(m, recv);
            std::optional<Property> p;
            if (vt && !name.is_attribute()) p = get_trait_static(a.cx().mc(), vt, name, pooled(op));
            // A method found as a trait cannot be constructed and fails with 1064 before the
            // property is read. Slots, accessors and dynamic properties go on to construct_value.
            if (p && p->kind == Property::Kind::Method) {
                WString t = WString::from_wstr(name.to_qualified_name(a.cx().mc()).as_wstr());
                return fail(type_error(1064, {t.as_wstr()}));
            }
            auto ctor = PENNON_TRY(get_property_value(m, recv, name, pooled(op)));
            auto r = PENNON_TRY(construct_value(m, ctor, args));
            *sp++ = word_copy(r);
            return {};
        }
        default: return fail(corrupt_error());
    }
}

Status create(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    Context& cx = a.cx();
    switch (op.code) {
        case OpCode::NewObject: {
            const Object o = new_object(cx, cx.object_class_object);
            // Pairs come off the stack last first, with the value above its key; op.a counts
            // pairs, so twice as many slots are popped.
            for (uint32_t i = 0; i < op.a; ++i) {
                const Value v = *--sp;
                const Value k = *--sp;
                auto s = PENNON_TRY(to_string_full(m, k));
                const Multiname name = Multiname::plain(
                    Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions),
                    cx.strings.intern(s));
                // Since the last pair is met first, a key already present must win over later
                // finds. For {a: 1, a: 2} the 2 is stored first and the 1 is then skipped, as if
                // the pairs had been written in order.
                if (!get_own_dynamic_property(o, name.name)) PENNON_TRY_VOID(set_property_local(cx, o, name, v));
            }
            *sp++ = Value::object(o);
            return {};
        }
        case OpCode::NewArray: {
            // Lowering sp first lets the items be copied in push order: with op.a = 3, sp[0]
            // becomes element 0 and sp[2] element 2.
            sp -= op.a;
            std::vector<Value> items(sp, sp + op.a);
            *sp++ = Value::object(new_array(m, std::move(items)));
            return {};
        }
        case OpCode::NewActivation: {
            const Class c = Class::from_ptr(op.ref<ClassData>());
            *sp++ = Value::object(custom_object(cx.mc(), c, std::nullopt, c->vtable));
            return {};
        }
        case OpCode::NewCatch: {
            const auto* info = static_cast<const verify::VerifiedInfo*>(nullptr);
            (void)info;
            const Method method = a.method;
            const auto& ex = method->verified.downcast_unchecked<verify::VerifiedInfo>()->exceptions;
            // A handler without a catch class, or an index past the table, gives an empty class,
            // and a plain object serves as the catch scope.
            const Class c = op.b < ex.size() ? ex[op.b].catch_class : Class();
            if (c) {
                *sp++ = Value::object(custom_object(cx.mc(), c, std::nullopt, c->vtable));
            } else {
                *sp++ = Value::object(new_object(cx, cx.object_class_object));
            }
            return {};
        }
        case OpCode::NewFunction: {
            const Method method = Method::from_ptr(op.ref<MethodData>());
            // Only a method with no association yet is marked Free; one that already has an
            // association keeps it.
            if (method->association == MethodData::Association::None)
                method.write(cx.mc()).association = MethodData::Association::Free;
            const ScopeChain scope = current_scope(a);
            *sp++ = Value::object(as_object(function_from_method(cx, method, scope, std::nullopt, ClassObject())));
            return {};
        }
        case OpCode::NewClass: {
            const Class c = Class::from_ptr(op.ref<ClassData>());
            const Value base = *--sp;
            ClassObject made;
            // The class objects of Object and Class already exist in the context, so they are
            // reused. The popped base is not examined for them, but their initializers still run
            // below.
            if (c == cx.class_defs.object || c == cx.class_defs.class_) {
                made = c == cx.class_defs.object ? cx.object_class_object : cx.class_class_object;
            } else {
                ClassObject super;
                if (base.is_null()) {
                    // A null base is accepted only for a class that declares no superclass; super
                    // then stays empty.
                    if (c->super_class) return fail(null_receiver_error(m, base, nullptr));
                } else {
                    super = as_class_object(base);
                    // The base has to be the class object of exactly the declared superclass. A
                    // class derived from it is refused as well.
                    if (!super || super->i_class != c->super_class)
                        return fail(Error::make(ErrorClass::VerifyError, 1108, {}));
                }
                const ScopeChain scope = current_scope(a);
                made = class_object_partial(cx, c, super, scope);
                // Methods are bound before signatures are checked, first for the instance side and
                // then for the class side. A step is skipped once an earlier one has failed, so
                // bound keeps the first error.
                Result<void> bound = class_object_bind_methods(cx, made);
                if (bound) bound = validate_signatures(cx, c);
                if (bound) bound = validate_signatures(cx, c->c_class());
                if (!bound) {
                    // The class keeps its objects: one whose methods are not
                    // bound must not be found there (a timeline object would
                    // be made of it).
                    std::erase(c.write(cx.mc()).class_objects, made);
                    return fail(std::move(bound.error()));
                }
            }
            // The Function class object is recorded before its initializer runs, so code started
            // by that initializer already finds it in the context.
            if (c == cx.class_defs.function) {
                cx.function_class_object = made;
                cx.system_classes.function = made;
            }
            PENNON_TRY_VOID(run_class_initializer(m, made));
            *sp++ = Value::object(as_object(made));
            return {};
        }
        default: return fail(corrupt_error());
    }
}

}  // namespace pennon_core::avm2::ops
