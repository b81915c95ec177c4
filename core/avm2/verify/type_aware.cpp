// The type-aware pass: the op list is cut into blocks and interpreted over
// what is known of each value (class, nullness, a few constants). Pass 0
// follows control flow to a fixed point and refuses bad stacks, scopes and
// types; pass 1 rewrites ops the known facts make cheaper.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/avm2/coerce.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/verify/internal.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2::verify {

namespace {

// Facts that go beyond the class. True, False and Null let a branch or coercion be decided ahead
// of time, and This marks the value that local 0 holds on entry. A join of two different facts
// falls back to None.
enum class Known : uint8_t { None, True, False, Null, This };

// What is known of one value. An empty cls means the class is unknown, not that the value is null;
// null is told by known. The two valid flags record that the value fits the integer range even if
// its class differs, so the uint constant 5 also counts as a valid int. Equality covers every
// field, because joins use it to detect change.
struct OptValue {
    Class cls;
    Known known = Known::None;
    bool valid_int = false;
    bool valid_uint = false;
    bool not_null = false;
    friend bool operator==(const OptValue&, const OptValue&) = default;
};

// A with scope is kept apart from a plain one since its object can supply names that no class
// describes, so name searches must stop there.
struct ScopeEntry {
    OptValue value;
    bool with = false;
    friend bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

// The abstract machine before one op. Two states can be joined if stack and scope have equal
// heights; locals has the same length in each state built here.
struct State {
    std::vector<OptValue> locals;
    std::vector<OptValue> stack;
    std::vector<ScopeEntry> scope;
};

// The ops from start up to, but not including, start + len. Control enters at the first op, so one
// entry state is enough for the block.
struct Block {
    uint32_t start = 0;
    uint32_t len = 0;
};

// A script that has no global object yet gives an empty class, which callers treat as unknown.
Class script_global_class(const Script& s) { return s->global ? s->global.ptr->instance_class : Class(); }

// Such a name takes its namespace or its name part from the stack at run time, so it cannot be
// looked up in a class here.
bool is_lazy(const Multiname& m) {
    return (m.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME)) != 0;
}

// Keeps references to the caller's op and exception lists and edits them in place. Ops are
// replaced one for one and never removed or inserted, so jump targets and block bounds stay right
// throughout. Rewrites wait until the entry states have settled, because a fact seen midway
// through pass 0 may still be lost at a later join.
class Analysis {
public:
    Analysis(PassInput& in, std::vector<Op>& code, std::vector<Exception>& exceptions)
        : in_(in), env_(in.env), cx_(in.env.cx), sys_(in.env.classes), code_(code), exceptions_(exceptions) {}

    Result<void> run();

private:
    // Classes.
    static bool nullable(const Class& c) { return !c || !c->builtin_type || *c->builtin_type >= BuiltinType::Object; }
    // Values of such a class are true whenever they are not null. Other builtin classes are left
    // out because they can hold false values that are not null, such as an empty String.
    static bool holds_only_objects(const Class& c) {
        return c && (!c->builtin_type || *c->builtin_type == BuiltinType::ScriptGlobal);
    }
    bool numeric(const Class& c) const { return c && (c == sys_.int_ || c == sys_.uint_ || c == sys_.number); }
    // Beside a proven fact, the numeric classes and Boolean count too, because null is not among
    // their values.
    bool primitive_not_null(const OptValue& v) const {
        return v.not_null || numeric(v.cls) || (v.cls && v.cls == sys_.boolean);
    }
    // The not_null flag is dropped when the class is empty, so a caller that knows an unclassed
    // value is not null has to set the flag itself.
    OptValue of(const Class& c, bool not_null = false) const {
        OptValue v;
        v.cls = c;
        v.not_null = not_null && c;
        return v;
    }
    // Unknown classes and interfaces give an empty table, which makes lookup find nothing. It
    // follows that a property found through this table proves recv.cls is set, and callers rely on
    // that.
    static VTable vtable_of(const OptValue& v) {
        if (!v.cls || v.cls->is_interface()) return {};
        return v.cls->vtable;
    }

    // Joins the facts of two paths into what holds on both. An int and a uint give Number, two
    // classes give their nearest shared ancestor, and null with a nullable class keeps that class.
    // The flags and the known fact can be lost here but never gained, which helps the analysis
    // settle.
    OptValue merged(const OptValue& a, const OptValue& b) const {
        OptValue m;
        if (a.cls == b.cls) {
            m.cls = a.cls;
        } else if (a.known != Known::Null && b.known != Known::Null) {
            // This test comes before the ancestor search, because a mix of numeric classes should
            // stay numeric rather than become a more general class.
            if (numeric(a.cls) && numeric(b.cls)) {
                m.cls = sys_.number;
            } else if (a.cls && b.cls) {
                // The outer loop climbs from b's class and the inner one scans a's whole chain, so
                // the first match is the nearest common ancestor. The break leaves the inner loop,
                // and the test on m.cls then stops the outer one.
                for (Class c = b.cls; c && !m.cls; c = c->super_class)
                    for (Class d = a.cls; d; d = d->super_class)
                        if (c == d) {
                            m.cls = c;
                            break;
                        }
            }
        } else if (b.known == Known::Null) {
            // Null adds nothing against a nullable class, so that class stands. Null joined with
            // an int gives an unknown class, since no int can be null.
            m.cls = nullable(a.cls) ? a.cls : Class();
        } else {
            m.cls = nullable(b.cls) ? b.cls : Class();
        }
        m.valid_int = a.valid_int && b.valid_int;
        m.valid_uint = a.valid_uint && b.valid_uint;
        m.not_null = a.not_null && b.not_null;
        m.known = a.known == b.known ? a.known : Known::None;
        return m;
    }

    // Tells whether a value can go into a place of type c without a coercion. An empty c accepts
    // anything. An int fits a Number place by class, while the uint constant 5 fits an int place
    // through valid_int; the uint constant 3000000000 does not.
    bool matches_type(const OptValue& v, const Class& c) const {
        if (!c) return true;
        if (v.cls && class_is_a(v.cls, c)) return true;
        if (c == sys_.number && v.cls && (v.cls == sys_.int_ || v.cls == sys_.uint_)) return true;
        if (c == sys_.int_ && v.valid_int) return true;
        if (c == sys_.uint_ && v.valid_uint) return true;
        return v.known == Known::Null && nullable(c);
    }

    // Stack and scope.
    Result<void> push(State& s, OptValue v) {
        // Tested before the push, so a depth of exactly max_stack is allowed and one more is
        // refused.
        if (s.stack.size() >= in_.max_stack) return fail(verify_error(1023));
        s.stack.push_back(v);
        return {};
    }
    Result<OptValue> pop(State& s) {
        if (s.stack.empty()) return fail(verify_error(1024));
        OptValue v = s.stack.back();
        s.stack.pop_back();
        return v;
    }
    // Returns the values in the order they were pushed, so out[0] is the deepest and matches the
    // first argument of a call. The size test must come first, or the start iterator would lie
    // before the stack. A count of zero gives an empty list.
    Result<std::vector<OptValue>> popn(State& s, uint32_t n) {
        if (s.stack.size() < n) return fail(verify_error(1024));
        std::vector<OptValue> out(s.stack.end() - n, s.stack.end());
        s.stack.resize(s.stack.size() - n);
        return out;
    }
    // Takes off the run-time parts of a name. The name part lies above the namespace, so it goes
    // first. A name without lazy parts leaves the stack alone.
    Result<void> pop_for_multiname(State& s, const Multiname& m) {
        if (m.flags.bits & MultinameFlags::HAS_LAZY_NAME) PENNON_TRY_VOID(pop(s));
        if (m.flags.bits & MultinameFlags::HAS_LAZY_NS) {
            auto ns = PENNON_TRY(pop(s));
            // An unknown class is refused as well, so the namespace must be provably a Namespace
            // at this point.
            if (!ns.cls || ns.cls != sys_.namespace_) return fail(verify_error(1058, {"", "Namespace"}));
        }
        return {};
    }

    // Slots.
    Result<Class> slot_class(const VTable& vt, uint32_t slot) {
        // The slot is not tested here, so callers pass one that came from a property lookup or
        // from checked_slot.
        const SlotEntry& e = (*vt->shape->slots)[slot];
        bool resolved = false;
        auto c = e.type.get_class(cx_, &resolved);
        if (!c) return c;
        // Once the type is resolved, the class is stored back into the shape's slot table, so
        // later queries on that table find it without resolving again.
        if (resolved) vt->shape->slots.write(cx_.mc())[slot].type = PropertyClass::of_class(*c);
        return c;
    }
    // Gate for ops that name a slot by number. The receiver needs a known class that is not an
    // interface, or there would be no slot table to check against. The slot is compared at 64
    // bits, and callers narrow it to 32 bits only after this has passed.
    Result<VTable> checked_slot(const OptValue& recv, uint64_t slot) {
        if (!recv.cls || recv.cls->is_interface()) return fail(verify_error(1051, {""}));
        const VTable vt = recv.cls->vtable;
        // A class without a table counts as having no slots, so any index fails against it.
        const uint32_t count = vt ? vt->slot_count() : 0;
        if (slot >= count) {
            std::string name;
            for (uint16_t c : recv.cls->name.to_qualified_name_err_message(cx_.mc()).as_wstr())
                name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            // Slots count from zero here but from one in the message: index 2 on a class with 2
            // slots is reported as slot 3 of 2.
            return fail(verify_error(1026, {std::to_string(slot + 1), std::to_string(count), name}));
        }
        return vt;
    }
    // Chooses the cheapest store that still leaves a value of the slot's type. A failure comes
    // back through err, and callers must test it before they use the returned op.
    Op slot_store(const VTable& vt, uint32_t slot, const OptValue& value, Result<void>& err) {
        auto c = slot_class(vt, slot);
        if (!c) {
            err = fail(std::move(c.error()));
            return Op::make(OpCode::SetSlot, 0, slot);
        }
        // An untyped slot also ends up here, since matches_type accepts anything for an empty
        // class.
        if (matches_type(value, *c)) return Op::make(OpCode::SetSlotNoCoerce, 0, slot);
        if (*c && *c == sys_.int_) return Op::make(OpCode::SetSlotCoerceI, 0, slot);
        return Op::make(OpCode::SetSlot, 0, slot);
    }
    // The op must still carry its Multiname, so the lookup has to run before the op is rewritten.
    std::optional<Property> lookup(const VTable& vt, const Op& op) {
        if (!vt) return std::nullopt;
        const Multiname* m = op.ref<Multiname>();
        return get_trait_static(cx_.mc(), vt, *m, pennon_gc::Gc<Multiname>::from_ptr(m));
    }
    // The method's info is resolved before the class is read, and a failure to resolve is passed
    // on. An empty class means the result type is unknown.
    Result<Class> return_class(const Method& m) {
        PENNON_TRY_VOID(resolve_info(cx_, m));
        return m->return_class;
    }

    Result<void> maybe_static_call(Op& op, const Method& m, const OptValue& recv, const std::vector<OptValue>& args,
                                   bool used);
    Result<std::optional<std::pair<Op, OptValue>>> call_property(const Op& op, const OptValue& recv,
                                                                 const std::vector<OptValue>& args, bool used);
    Result<void> find_property(State& s, Op& op, bool pass1);

    // Control flow.
    Result<bool> merge_into(State& entry, const State& incoming) {
        // Each path into a block must bring the same stack height, since the ops that follow
        // address values by depth. With 2 values on one path and 3 on the other, the method is
        // refused.
        if (incoming.stack.size() != entry.stack.size())
            return fail(
                verify_error(1030, {std::to_string(incoming.stack.size()), std::to_string(entry.stack.size())}));
        if (incoming.scope.size() != entry.scope.size())
            return fail(
                verify_error(1031, {std::to_string(incoming.scope.size()), std::to_string(entry.scope.size())}));
        bool changed = false;
        const auto merge = [&](OptValue& a, const OptValue& b) {
            OptValue m = merged(a, b);
            // Only a real loss of facts counts as a change. Without this test a loop would queue
            // its own head again without end.
            if (!(m == a)) {
                a = m;
                changed = true;
            }
        };
        for (size_t i = 0; i < entry.locals.size(); ++i) merge(entry.locals[i], incoming.locals[i]);
        for (size_t i = 0; i < entry.stack.size(); ++i) merge(entry.stack[i], incoming.stack[i]);
        for (size_t i = 0; i < entry.scope.size(); ++i) {
            // A with scope and a plain scope at the same depth cannot be joined, because name
            // searches treat the two differently.
            if (entry.scope[i].with != incoming.scope[i].with) return fail(verify_error(1068, {"", ""}));
            merge(entry.scope[i].value, incoming.scope[i].value);
        }
        return changed;
    }
    // Passes a state along one edge of control flow. The first arrival becomes the block's entry
    // state and later ones are merged into it. Pass 1 returns at once, because the entry states
    // are final by then and must not move under the rewrites.
    Result<void> process_jump(uint64_t target, const State& s, bool pass1) {
        if (pass1) return {};
        const auto it = block_at_.find(static_cast<uint32_t>(target));
        if (it == block_at_.end()) return fail(Error::host("unexpected jump target"));
        const uint32_t b = it->second;
        if (!entries_[b]) {
            entries_[b] = s;
            queue(b);
            return {};
        }
        auto changed = PENNON_TRY(merge_into(*entries_[b], s));
        if (changed) queue(b);
        return {};
    }
    void queue(uint32_t b) {
        // The flag keeps a block from standing on the worklist twice; run clears it when it takes
        // the block off.
        if (queued_[b]) return;
        queued_[b] = true;
        worklist_.push_back(b);
    }

    Result<void> interpret(uint32_t block, State s, bool pass1);
    Result<void> transfer(State& s, uint32_t index, bool pass1, bool& ends);

    PassInput& in_;
    const VerifyEnv& env_;
    Context& cx_;
    const SystemClasses& sys_;
    std::vector<Op>& code_;
    std::vector<Exception>& exceptions_;
    std::vector<Block> blocks_;
    // Maps the index of a block's first op to the block's number. A jump to any other op finds
    // nothing and is an error.
    std::unordered_map<uint32_t, uint32_t> block_at_;
    // One entry state per block. An empty one means no analysed path has reached the block, and
    // pass 1 then leaves its ops as they are.
    std::vector<std::optional<State>> entries_;
    std::vector<uint32_t> worklist_;
    std::vector<bool> queued_;
};

// Turns a prepared call into a direct call of the native function when that is certain to behave
// the same. Where a test fails, op stays the call that the caller built, so returning early is the
// ordinary way to decline. An error comes only from resolving the method's info.
Result<void> Analysis::maybe_static_call(Op& op, const Method& m, const OptValue& recv,
                                         const std::vector<OptValue>& args, bool used) {
    PENNON_TRY_VOID(resolve_info(cx_, m));
    // The method found in the class is sure to be the one called only if no subclass can override
    // it, hence the demand for a final or specialised class.
    if (!recv.cls || !(recv.cls->is_final() || recv.cls->is_specialization)) return {};
    if (!m->is_native || !m->fast_call || !m->native) return {};
    const size_t count = m->params.size();
    if (args.size() > count) return {};
    for (size_t i = 0; i < args.size(); ++i) {
        // The class list can be shorter than the parameter list; a parameter beyond its end counts
        // as untyped and takes any value.
        const Class p = i < m->param_classes.size() ? m->param_classes[i] : Class();
        if (!p) continue;
        const OptValue& a = args[i];
        // These are the tests of matches_type. An argument that would need converting keeps the
        // general call: an int is fine for a Number parameter, but a Number for an int parameter
        // is not unless it is known to fit.
        const bool ok = (a.cls && class_is_a(a.cls, p)) ||
                        (p == sys_.number && a.cls && (a.cls == sys_.int_ || a.cls == sys_.uint_)) ||
                        (p == sys_.int_ && a.valid_int) || (p == sys_.uint_ && a.valid_uint) ||
                        (a.known == Known::Null && nullable(p));
        if (!ok) return {};
    }
    const uint32_t n = static_cast<uint32_t>(args.size());
    // With every parameter supplied, the function pointer itself travels in the op and no extra
    // record is needed.
    if (args.size() == count) {
        op = Op::make(OpCode::CallNative, n, reinterpret_cast<uint64_t>(m->native));
        op.f0 = used;
        return {};
    }
    // Filling in defaults is limited to methods of at most four parameters. One with five keeps
    // the general call when given three arguments, yet still takes the direct form above when
    // given all five.
    if (count >= 5) return {};
    NativeCallWithDefaultsData d;
    d.native = m->native;
    // Collects the values for the missing tail. A method with three parameters called with one
    // argument gets the defaults of parameters 1 and 2.
    for (size_t i = args.size(); i < count; ++i) {
        const auto& def = m->params[i].default_value;
        // Without a default the argument is required, and the general call is left to deal with
        // its absence. A default that is an object is not stored either.
        if (!def || def->kind() == Value::Kind::Object) return {};
        const Class p = i < m->param_classes.size() ? m->param_classes[i] : Class();
        if (holds_only_objects(p)) return {};
        // The default is coerced once, here, so the stored value already has the parameter's type.
        // A failed coercion only gives up the rewrite; it does not refuse the method.
        auto v = coerce_to_type(cx_, *def, p);
        if (!v) return {};
        d.defaults.push_back(*v);
    }
    // The record goes on the collected heap because the op refers to it after this function has
    // returned.
    const auto rec = pennon_gc::Gc<NativeCallWithDefaultsData>::make(cx_.mc(), std::move(d));
    op = Op::with_ref(OpCode::CallNativeWithDefaults, rec.get(), n);
    op.f0 = used;
    return {};
}

// Looks for a cheaper form of a named call and for its result type. An empty answer tells the
// caller to keep the op and treat the result as unknown. It changes neither the op nor the stack,
// so the result type can be used in both passes and without optimising.
Result<std::optional<std::pair<Op, OptValue>>> Analysis::call_property(const Op& op, const OptValue& recv,
                                                                       const std::vector<OptValue>& args, bool used) {
    using Out = std::optional<std::pair<Op, OptValue>>;
    const Multiname& m = *op.ref<Multiname>();
    if (m.is_attribute()) return Out{};
    const auto prop = lookup(vtable_of(recv), op);
    if (!prop) return Out{};
    const uint32_t n = static_cast<uint32_t>(args.size());
    if (prop->kind == Property::Kind::Method) {
        const Method method = recv.cls->vtable->method(prop->id).method;
        if (!method) return Out{};
        // The plain method call is the fallback that maybe_static_call may replace. The used flag
        // tells the op whether its result is wanted.
        Op call = Op::make(OpCode::CallMethod, n, prop->id);
        call.f0 = used;
        PENNON_TRY_VOID(maybe_static_call(call, method, recv, args, used));
        auto rc = PENNON_TRY(return_class(method));
        return Out{{call, of(rc)}};
    }
    // Calling a class held in a slot with one argument is a conversion, as in int(x). The
    // replacement drops the receiver unread, so the receiver must be known not to be null, or the
    // error a null receiver raises would vanish.
    if ((prop->kind == Property::Kind::Slot || prop->kind == Property::Kind::ConstSlot) && used && n == 1 &&
        primitive_not_null(recv)) {
        auto c = PENNON_TRY(slot_class(recv.cls->vtable, prop->id));
        if (!c || !c->is_c_class()) return Out{};
        const Class i = c->i_class();
        // A class without a call handler of its own just coerces the argument to itself. With a
        // handler, the call becomes a conversion for five basic classes and is kept for others.
        if (!i->call_handler) return Out{{Op::with_ref(OpCode::CoerceSwapPop, i.get()), of(i)}};
        OpCode code;
        if (i == sys_.int_) code = OpCode::CoerceISwapPop;
        else if (i == sys_.uint_) code = OpCode::CoerceUSwapPop;
        else if (i == sys_.number) code = OpCode::CoerceDSwapPop;
        else if (i == sys_.boolean) code = OpCode::CoerceBSwapPop;
        else if (i == sys_.string) code = OpCode::ConvertSSwapPop;
        else return Out{};
        return Out{{Op::make(code), of(i)}};
    }
    return Out{};
}

// Works out which object a name will be found on. The search runs from the innermost local scope
// outwards, then through the outer scopes, then to the script that defines the name. The first
// match gives the pushed fact and, in pass 1, a direct op; if nothing matches, the op stays and
// the result is unknown.
Result<void> Analysis::find_property(State& s, Op& op, bool pass1) {
    const Multiname& m = *op.ref<Multiname>();
    const auto pooled = pennon_gc::Gc<Multiname>::from_ptr(&m);
    if (op.code != OpCode::FindDef) {
        if (env_.outer.empty() && s.scope.empty()) return fail(verify_error(1013));
        if (auto r = pop_for_multiname(s, m); !r) return r;
        // The parts of a lazy name were just popped, but their values are unknown, so the search
        // cannot even begin.
        if (is_lazy(m)) return push(s, OptValue{});
        // The bottom scope of the whole chain is not searched by class but left to the domain
        // lookup below. It is local scope 0 when there are no outer scopes and outer scope 0
        // otherwise.
        const size_t lowest = env_.outer.empty() ? 1 : 0;
        // The index is compared and then lowered: with three scopes and lowest at 1, the loop
        // visits 2 and then 1.
        for (size_t i = s.scope.size(); i-- > lowest;) {
            const ScopeEntry& e = s.scope[i];
            // The object of a with scope might hold the name at run time, so nothing further out
            // can be chosen with certainty.
            if (e.with) return push(s, OptValue{});
            const VTable vt = vtable_of(e.value);
            if (!vt || !get_trait_static(cx_.mc(), vt, m, pooled)) continue;
            if (pass1 && env_.optimize) {
                // While register 0 is never written it still holds this, and reading the local
                // replaces the scope access.
                if (e.value.known == Known::This && !in_.register0_written) op = Op::make(OpCode::GetLocal, 0);
                else op = Op::make(OpCode::GetScopeObject, 0, i);
            }
            return push(s, e.value);
        }
        // Stops above outer scope 0; with three outer scopes it visits 2 and then 1.
        for (size_t i = env_.outer.size(); i-- > 1;) {
            const VerifyEnv::OuterScope& e = env_.outer[i];
            if (e.with) return push(s, OptValue{});
            if (!e.cls || e.cls->is_interface() || !e.cls->vtable) continue;
            if (!get_trait_static(cx_.mc(), e.cls->vtable, m, pooled)) continue;
            if (pass1 && env_.optimize) op = Op::make(OpCode::GetOuterScope, 0, i);
            return push(s, of(e.cls, true));
        }
    }
    if (auto def = domain_get_defining_script(env_.domain, m)) {
        const Script script = def->second;
        Class cls;
        if (script && script->global) cls = script_global_class(script);
        if (pass1 && env_.optimize && script) op = Op::with_ref(OpCode::GetScriptGlobal, script.get());
        OptValue v = of(cls, true);
        // Set again because of() clears the flag when the class is unknown, and the global object
        // is not null even then.
        v.not_null = true;
        return push(s, v);
    }
    return push(s, OptValue{});
}

// Applies the effect of one op to the state. Both passes run the same pops, pushes and checks, and
// rewrites are added on top in pass 1, so a replacement op must have the same stack effect as the
// one it replaces. It sets ends when control does not go on to the next op.
Result<void> Analysis::transfer(State& s, uint32_t index, bool pass1, bool& ends) {
    Op& op = code_[index];
    const bool rw = pass1 && env_.optimize;
    const auto push_of = [&](const Class& c, bool not_null = false) { return push(s, of(c, not_null)); };
    const auto pop_k = [&](uint32_t k) -> Result<void> {
        auto r = popn(s, k);
        PENNON_TRY_VOID(r);
        return {};
    };
    // There is no range test here, so register operands must lie below the local count before this
    // pass runs.
    const auto local = [&](uint32_t r) -> OptValue& { return s.locals[r]; };
    switch (op.code) {
        case OpCode::Nop:
        case OpCode::Bkpt:
        case OpCode::BkptLine:
        case OpCode::Debug:
        case OpCode::DebugFile:
        case OpCode::DebugLine:
        case OpCode::Dxns:
        case OpCode::Timestamp: return {};
        case OpCode::DxnsLate:
        case OpCode::Pop: return pop_k(1);
        case OpCode::Throw: ends = true; return pop_k(1);
        case OpCode::Dup: {
            if (s.stack.empty()) return fail(verify_error(1024));
            return push(s, s.stack.back());
        }
        case OpCode::Swap: {
            if (s.stack.size() < 2) return fail(verify_error(1024));
            std::swap(s.stack[s.stack.size() - 1], s.stack[s.stack.size() - 2]);
            return {};
        }
        case OpCode::GetLocal: return push(s, local(op.a));
        case OpCode::SetLocal: {
            const OptValue v = PENNON_TRY(pop(s));
            local(op.a) = v;
            return {};
        }
        case OpCode::Kill: local(op.a) = of(sys_.void_); return {};
        case OpCode::IncLocal:
        case OpCode::DecLocal: local(op.a) = of(sys_.number); return {};
        case OpCode::IncLocalI:
        case OpCode::DecLocalI: local(op.a) = of(sys_.int_); return {};
        case OpCode::HasNext2:
            PENNON_TRY_VOID(push_of(sys_.boolean));
            // The object register is written after the index register, so if both operands name
            // the same register the unknown value is what remains.
            local(op.b_lo()) = of(sys_.number);
            local(op.a) = OptValue{};
            return {};
        case OpCode::PushInt: {
            OptValue v = of(sys_.int_);
            v.valid_int = true;
            // The constant 7 fits both integer types, while -1 fits int alone.
            v.valid_uint = op.i32() >= 0;
            return push(s, v);
        }
        case OpCode::PushUint: {
            OptValue v = of(sys_.uint_);
            v.valid_uint = true;
            // From 0x80000000 upwards a uint no longer fits an int; 0x7fffffff is the last that
            // does.
            v.valid_int = op.a < 0x80000000u;
            return push(s, v);
        }
        case OpCode::PushDouble: return push_of(sys_.number);
        case OpCode::PushTrue:
        case OpCode::PushFalse: {
            OptValue v = of(sys_.boolean);
            v.known = op.code == OpCode::PushTrue ? Known::True : Known::False;
            return push(s, v);
        }
        case OpCode::PushNull: {
            // The class is left empty on purpose, because null belongs to no one class and a join
            // can then take the class of the other path.
            OptValue v;
            v.known = Known::Null;
            return push(s, v);
        }
        case OpCode::PushUndefined: return push_of(sys_.void_);
        case OpCode::PushString: return push_of(sys_.string, true);
        case OpCode::PushNamespace: return push_of(sys_.namespace_, true);
        case OpCode::Add: {
            const OptValue b = PENNON_TRY(pop(s));
            const OptValue a = PENNON_TRY(pop(s));
            // The flag marks that both operands are int. The result is still typed Number, because
            // a sum such as 2147483647 + 1 leaves the int range.
            if (rw && a.cls && b.cls && a.cls == sys_.int_ && b.cls == sys_.int_) op.f0 = 1;
            if (numeric(a.cls) && numeric(b.cls)) return push_of(sys_.number);
            // One String that is sure not to be null makes this a concatenation. A String that
            // might be null is not enough, so the result is then unknown.
            if ((a.cls && a.cls == sys_.string && a.not_null) || (b.cls && b.cls == sys_.string && b.not_null))
                return push_of(sys_.string, true);
            return push(s, OptValue{});
        }
        case OpCode::Subtract: {
            const OptValue b = PENNON_TRY(pop(s));
            const OptValue a = PENNON_TRY(pop(s));
            if (rw && a.cls && b.cls && a.cls == sys_.int_ && b.cls == sys_.int_) op.f0 = 1;
            return push_of(sys_.number);
        }
        case OpCode::Divide:
        case OpCode::Modulo:
        case OpCode::Multiply:
        case OpCode::HasNext: PENNON_TRY_VOID(pop_k(2)); return push_of(sys_.number);
        case OpCode::AddI:
        case OpCode::SubtractI:
        case OpCode::MultiplyI:
        case OpCode::BitAnd:
        case OpCode::BitOr:
        case OpCode::BitXor:
        case OpCode::LShift:
        case OpCode::RShift: PENNON_TRY_VOID(pop_k(2)); return push_of(sys_.int_);
        case OpCode::URShift: PENNON_TRY_VOID(pop_k(2)); return push_of(sys_.uint_);
        case OpCode::Increment:
        case OpCode::Decrement:
        case OpCode::Negate:
        case OpCode::Lf32:
        case OpCode::Lf64: PENNON_TRY_VOID(pop_k(1)); return push_of(sys_.number);
        case OpCode::IncrementI:
        case OpCode::DecrementI:
        case OpCode::NegateI:
        case OpCode::BitNot:
        case OpCode::Li32: PENNON_TRY_VOID(pop_k(1)); return push_of(sys_.int_);
        case OpCode::Li8:
        case OpCode::Li16:
        case OpCode::Sxi1:
        case OpCode::Sxi8:
        case OpCode::Sxi16: {
            PENNON_TRY_VOID(pop_k(1));
            OptValue v = of(sys_.int_);
            // Each of these ops yields a small integer. The sign-extending ones can give negative
            // values, so valid_uint is not claimed.
            v.valid_int = true;
            return push(s, v);
        }
        case OpCode::Sf32:
        case OpCode::Sf64:
        case OpCode::Si8:
        case OpCode::Si16:
        case OpCode::Si32: return pop_k(2);
        case OpCode::Equals:
        case OpCode::StrictEquals:
        case OpCode::LessThan:
        case OpCode::LessEquals:
        case OpCode::GreaterThan:
        case OpCode::GreaterEquals: {
            const OptValue b = PENNON_TRY(pop(s));
            const OptValue a = PENNON_TRY(pop(s));
            // With both sides numeric the comparison needs no dispatch on type. Null and undefined
            // are kept out, since numeric needs one of the three number classes.
            if (rw && numeric(a.cls) && numeric(b.cls)) {
                CompareKind k = CompareKind::Equals;
                switch (op.code) {
                    case OpCode::LessThan: k = CompareKind::LessThan; break;
                    case OpCode::LessEquals: k = CompareKind::LessEquals; break;
                    case OpCode::GreaterThan: k = CompareKind::GreaterThan; break;
                    case OpCode::GreaterEquals: k = CompareKind::GreaterEquals; break;
                    case OpCode::StrictEquals: k = CompareKind::StrictEquals; break;
                    default: break;
                }
                // The kind has to be read from op.code before this line overwrites the op. f1 then
                // records whether both sides are int, so int against Number leaves it at 0.
                op = Op::make(OpCode::CompareNumbers);
                op.f0 = static_cast<uint8_t>(k);
                op.f1 = a.cls == sys_.int_ && b.cls == sys_.int_;
            }
            return push_of(sys_.boolean);
        }
        case OpCode::CompareNumbers:
        case OpCode::In:
        case OpCode::InstanceOf:
        case OpCode::IsTypeLate: PENNON_TRY_VOID(pop_k(2)); return push_of(sys_.boolean);
        case OpCode::Not:
        case OpCode::IsType: PENNON_TRY_VOID(pop_k(1)); return push_of(sys_.boolean);
        case OpCode::ConvertS:
        case OpCode::TypeOf:
        case OpCode::EscXAttr:
        case OpCode::EscXElem: PENNON_TRY_VOID(pop_k(1)); return push_of(sys_.string, true);
        case OpCode::ConvertO:
            // The value stays in place with the facts it had; the test only makes sure there is
            // one.
            if (s.stack.empty()) return fail(verify_error(1024));
            return {};
        case OpCode::CheckFilter:
        case OpCode::CoerceA:
            if (s.stack.empty()) return fail(verify_error(1024));
            s.stack.back() = OptValue{};
            return {};
        case OpCode::CoerceD: {
            const OptValue v = PENNON_TRY(pop(s));
            // An int or uint already counts as a Number value, so there is nothing to convert.
            if (rw && numeric(v.cls)) op = Op::make(OpCode::Nop);
            return push_of(sys_.number);
        }
        case OpCode::CoerceI: {
            const OptValue v = PENNON_TRY(pop(s));
            // A uint constant such as 5 passes through its valid_int flag although its class is
            // not int.
            if (rw && ((v.cls && v.cls == sys_.int_) || v.valid_int)) op = Op::make(OpCode::Nop);
            return push_of(sys_.int_);
        }
        case OpCode::CoerceU: {
            const OptValue v = PENNON_TRY(pop(s));
            if (rw && ((v.cls && v.cls == sys_.uint_) || v.valid_uint)) op = Op::make(OpCode::Nop);
            return push_of(sys_.uint_);
        }
        case OpCode::CoerceS: {
            const OptValue v = PENNON_TRY(pop(s));
            // Null stays null as a String. The fact pushed afterwards is only the class String,
            // with no claim about null.
            if (rw && v.known == Known::Null) op = Op::make(OpCode::Nop);
            return push_of(sys_.string);
        }
        case OpCode::CoerceO: PENNON_TRY_VOID(pop_k(1)); return push_of(sys_.object);
        case OpCode::CoerceB: {
            const OptValue v = PENNON_TRY(pop(s));
            if (rw && v.cls && v.cls == sys_.boolean) op = Op::make(OpCode::Nop);
            OptValue r = of(sys_.boolean);
            // A non-null object is always true. A non-null String may be empty and so false, which
            // is why not_null alone does not settle it.
            if (v.known == Known::True || (v.not_null && holds_only_objects(v.cls))) r.known = Known::True;
            else if (v.known == Known::False || v.known == Known::Null) r.known = Known::False;
            return push(s, r);
        }
        case OpCode::Coerce: {
            const OptValue v = PENNON_TRY(pop(s));
            const Class c = Class::from_ptr(op.ref<ClassData>());
            // Nothing needs doing for null into a nullable class or for a value already of the
            // class. Null into int does not qualify, since it has to be converted.
            if (rw && ((v.known == Known::Null && nullable(c)) || (v.cls && v.cls == c))) op = Op::make(OpCode::Nop);
            OptValue r = of(c);
            if (v.known == Known::Null && nullable(c)) r.known = Known::Null;
            // The not-null fact is carried over only when the class is the same; for other inputs
            // the coercion may give null.
            if (v.cls && v.cls == c) r.not_null = v.not_null;
            return push(s, r);
        }
        case OpCode::AsType: {
            const OptValue v = PENNON_TRY(pop(s));
            const Class c = Class::from_ptr(op.ref<ClassData>());
            if (rw && v.known == Known::Null) op = Op::make(OpCode::Nop);
            OptValue r;
            if (v.cls && v.cls == c) r = v;
            else r.cls = nullable(c) ? c : Class();
            if (v.known == Known::Null) r.known = Known::Null;
            return push(s, r);
        }
        case OpCode::AsTypeLate: {
            const OptValue cv = PENNON_TRY(pop(s));
            PENNON_TRY_VOID(pop_k(1));
            // The type operand is on top, so it is popped before the value. If it is known to be a
            // class object, the result has its instance class, possibly null.
            if (cv.cls && cv.cls->is_c_class() && nullable(cv.cls->i_class())) return push_of(cv.cls->i_class());
            return push(s, OptValue{});
        }
        case OpCode::Call:
            PENNON_TRY_VOID(pop_k(op.a));
            // Below the arguments lie the receiver and the function.
            PENNON_TRY_VOID(pop_k(2));
            return push(s, OptValue{});
        case OpCode::ApplyType:
            PENNON_TRY_VOID(pop_k(op.a));
            PENNON_TRY_VOID(pop_k(1));
            return push(s, OptValue{});
        case OpCode::Construct: {
            PENNON_TRY_VOID(pop_k(op.a));
            const OptValue ctor = PENNON_TRY(pop(s));
            // Constructing from a known class object gives a non-null instance of its i_class.
            // With any other operand the result stays unknown.
            if (ctor.cls && ctor.cls->is_c_class()) return push_of(ctor.cls->i_class(), true);
            return push(s, OptValue{});
        }
        case OpCode::ConstructProp: {
            PENNON_TRY_VOID(pop_k(op.a));
            const Multiname& m = *op.ref<Multiname>();
            PENNON_TRY_VOID(pop_for_multiname(s, m));
            const OptValue recv = PENNON_TRY(pop(s));
            if (!is_lazy(m) && !m.is_attribute()) {
                const auto prop = lookup(vtable_of(recv), op);
                if (prop && (prop->kind == Property::Kind::Slot || prop->kind == Property::Kind::ConstSlot)) {
                    auto c = PENNON_TRY(slot_class(recv.cls->vtable, prop->id));
                    // The slot is declared to hold a class object, so the instance type is known
                    // and the name lookup can become a slot access. The type is pushed even when
                    // nothing is rewritten.
                    if (c && c->is_c_class()) {
                        if (rw) op = Op::make(OpCode::ConstructSlot, op.a, prop->id);
                        return push_of(c->i_class(), true);
                    }
                }
            }
            return push(s, OptValue{});
        }
        case OpCode::ConstructSuper: {
            if (!env_.bound_super) return fail(verify_error(1035, {""}));
            PENNON_TRY_VOID(pop_k(op.a));
            const OptValue recv = PENNON_TRY(pop(s));
            // With Object as the superclass and no arguments there is nothing left to run but the
            // null check, so dropping the receiver is enough. The receiver must be known not to be
            // null, or that check would be lost.
            if (rw && op.a == 0 && env_.bound_super == sys_.object && primitive_not_null(recv))
                op = Op::make(OpCode::Pop);
            return {};
        }
        case OpCode::CallProperty:
        case OpCode::CallPropLex:
        case OpCode::CallPropVoid: {
            const bool used = op.code != OpCode::CallPropVoid;
            auto args = PENNON_TRY(popn(s, op.a));
            const Multiname& m = *op.ref<Multiname>();
            PENNON_TRY_VOID(pop_for_multiname(s, m));
            const OptValue recv = PENNON_TRY(pop(s));
            OptValue result;
            if (!is_lazy(m)) {
                auto r = PENNON_TRY(call_property(op, recv, args, used));
                if (r) {
                    // The result type is taken in both passes, so that pass 1 sees the same facts
                    // that pass 0 settled on; only the op itself depends on rw.
                    result = r->second;
                    if (rw) op = r->first;
                }
            }
            if (used) return push(s, result);
            return {};
        }
        case OpCode::CallStatic: {
            const Method m = Method::from_ptr(op.ref<MethodData>());
            // A method called this way must already belong to a class, on its instance or its
            // static side.
            if (m->association != MethodData::Association::InstanceSide &&
                m->association != MethodData::Association::ClassSide)
                return fail(verify_error(1107));
            PENNON_TRY_VOID(pop_k(op.a));
            PENNON_TRY_VOID(pop_k(1));
            auto rc = PENNON_TRY(return_class(m));
            return push_of(rc);
        }
        case OpCode::CallSuper: {
            if (!env_.bound_super) return fail(verify_error(1035, {""}));
            PENNON_TRY_VOID(pop_k(op.a));
            const Multiname& m = *op.ref<Multiname>();
            PENNON_TRY_VOID(pop_for_multiname(s, m));
            PENNON_TRY_VOID(pop_k(1));
            OptValue result;
            const Class sup = env_.bound_super;
            if (!is_lazy(m) && !m.is_attribute() && sup && sup->vtable) {
                // The lookup goes through the superclass's table and not the receiver's, because a
                // super call ignores overrides in the current class. It yields only the result
                // type; the op is kept.
                const auto prop = lookup(sup->vtable, op);
                if (prop && prop->kind == Property::Kind::Method) {
                    auto rc = PENNON_TRY(return_class(sup->vtable->method(prop->id).method));
                    result = of(rc);
                }
            }
            return push(s, result);
        }
        case OpCode::GetSuper: {
            if (!env_.bound_super) return fail(verify_error(1035, {""}));
            const Multiname& m = *op.ref<Multiname>();
            PENNON_TRY_VOID(pop_for_multiname(s, m));
            PENNON_TRY_VOID(pop_k(1));
            OptValue result;
            const Class sup = env_.bound_super;
            if (!is_lazy(m) && !m.is_attribute() && sup && sup->vtable) {
                const auto prop = lookup(sup->vtable, op);
                // A getter's type is its return class and a slot's type is the slot's class. Other
                // kinds of property leave the result unknown.
                if (prop && prop->kind == Property::Kind::Virtual && prop->get) {
                    auto rc = PENNON_TRY(return_class(sup->vtable->method(*prop->get).method));
                    result = of(rc);
                } else if (prop && (prop->kind == Property::Kind::Slot || prop->kind == Property::Kind::ConstSlot)) {
                    auto c = PENNON_TRY(slot_class(sup->vtable, prop->id));
                    result = of(c);
                }
            }
            return push(s, result);
        }
        case OpCode::SetSuper: {
            if (!env_.bound_super) return fail(verify_error(1035, {""}));
            PENNON_TRY_VOID(pop_k(1));
            PENNON_TRY_VOID(pop_for_multiname(s, *op.ref<Multiname>()));
            return pop_k(1);
        }
        case OpCode::GetProperty: {
            // No name parts are popped, so this op must stand for a name that is fully known.
            const OptValue recv = PENNON_TRY(pop(s));
            const Multiname& m = *op.ref<Multiname>();
            if (!m.is_attribute()) {
                const auto prop = lookup(vtable_of(recv), op);
                if (prop && prop->kind == Property::Kind::Virtual && prop->get) {
                    const Method getter = recv.cls->vtable->method(*prop->get).method;
                    auto rc = PENNON_TRY(return_class(getter));
                    if (rw) {
                        // A getter read becomes a method call without arguments whose result is
                        // used. It may then go further to a direct native call, by the same path
                        // as a written call.
                        Op call = Op::make(OpCode::CallMethod, 0, *prop->get);
                        call.f0 = 1;
                        PENNON_TRY_VOID(maybe_static_call(call, getter, recv, {}, true));
                        op = call;
                    }
                    return push_of(rc);
                }
                if (prop && (prop->kind == Property::Kind::Slot || prop->kind == Property::Kind::ConstSlot)) {
                    auto c = PENNON_TRY(slot_class(recv.cls->vtable, prop->id));
                    if (rw) op = Op::make(OpCode::GetSlot, 0, prop->id);
                    return push_of(c);
                }
            }
            return push(s, OptValue{});
        }
        case OpCode::GetPropertyDynamic: {
            const OptValue name = PENNON_TRY(pop(s));
            const OptValue recv = PENNON_TRY(pop(s));
            const Multiname& m = *op.ref<Multiname>();
            // A numeric index into a specialised class with a type parameter reads an element, so
            // the result has the parameter's class. The name must include the public namespace and
            // must not be an attribute.
            if (recv.cls && recv.cls->is_specialization && recv.cls->param && numeric(name.cls) && !m.is_attribute() &&
                m.includes_public()) {
                const Class t = recv.cls->param;
                // For a numeric element type the result is typed under any version. For others,
                // such as a String parameter, it is typed from version 14 on and unknown below
                // that.
                if (numeric(t) || env_.swf_version >= 14) return push_of(t);
            }
            return push(s, OptValue{});
        }
        case OpCode::GetPropertyLate:
        case OpCode::GetDescendants:
            PENNON_TRY_VOID(pop_for_multiname(s, *op.ref<Multiname>()));
            PENNON_TRY_VOID(pop_k(1));
            return push(s, OptValue{});
        case OpCode::DeleteProperty:
            PENNON_TRY_VOID(pop_for_multiname(s, *op.ref<Multiname>()));
            PENNON_TRY_VOID(pop_k(1));
            return push_of(sys_.boolean);
        case OpCode::SetProperty:
        case OpCode::InitProperty: {
            const OptValue value = PENNON_TRY(pop(s));
            const Multiname& m = *op.ref<Multiname>();
            // SetProperty arrives with a complete name; the initialising form may still have name
            // parts on the stack, between the value and the receiver.
            if (op.code == OpCode::InitProperty) PENNON_TRY_VOID(pop_for_multiname(s, m));
            const OptValue recv = PENNON_TRY(pop(s));
            if (!is_lazy(m) && !m.is_attribute()) {
                const auto prop = lookup(vtable_of(recv), op);
                if (prop && prop->kind == Property::Kind::Virtual && prop->set) {
                    if (rw) {
                        const Method setter = recv.cls->vtable->method(*prop->set).method;
                        // The setter gets the value as its one argument, and f0 is 0 because an
                        // assignment leaves nothing on the stack.
                        Op call = Op::make(OpCode::CallMethod, 1, *prop->set);
                        call.f0 = 0;
                        PENNON_TRY_VOID(maybe_static_call(call, setter, recv, {value}, false));
                        op = call;
                    }
                } else if (prop && (prop->kind == Property::Kind::Slot ||
                                    (prop->kind == Property::Kind::ConstSlot && op.code == OpCode::InitProperty))) {
                    Result<void> err;
                    const Op store = slot_store(recv.cls->vtable, prop->id, value, err);
                    // Tested in both passes, so a slot whose type cannot be resolved refuses the
                    // method even when nothing is rewritten.
                    if (!err) return err;
                    if (rw) op = store;
                }
            }
            return {};
        }
        case OpCode::SetPropertyDynamic:
        case OpCode::SetPropertyLate:
            PENNON_TRY_VOID(pop_k(1));
            PENNON_TRY_VOID(pop_for_multiname(s, *op.ref<Multiname>()));
            return pop_k(1);
        case OpCode::GetSlot: {
            const OptValue recv = PENNON_TRY(pop(s));
            auto vt = PENNON_TRY(checked_slot(recv, op.b));
            auto c = PENNON_TRY(slot_class(vt, static_cast<uint32_t>(op.b)));
            return push_of(c);
        }
        case OpCode::SetSlot: {
            const OptValue value = PENNON_TRY(pop(s));
            const OptValue recv = PENNON_TRY(pop(s));
            auto vt = PENNON_TRY(checked_slot(recv, op.b));
            Result<void> err;
            const Op store = slot_store(vt, static_cast<uint32_t>(op.b), value, err);
            // The error has to be handled first, since the op returned beside it is not a settled
            // choice.
            if (!err) return err;
            if (rw) op = store;
            return {};
        }
        case OpCode::SetGlobalSlot: {
            if (env_.outer.empty() && s.scope.empty()) return fail(verify_error(1019, {"0"}));
            // A final class is the global object's own, so its slot table is
            // the one the store meets.
            const OptValue global = env_.outer.empty() ? s.scope[0].value : OptValue{env_.outer[0].cls};
            if (global.cls && global.cls->is_final()) PENNON_TRY_VOID(checked_slot(global, op.b));
            return pop_k(1);
        }
        case OpCode::GetOuterScope: {
            // Outer scopes are fixed for the whole method, so the index is checked against a
            // constant list. Local scopes are checked against the current depth.
            if (op.b >= env_.outer.size()) return fail(verify_error(1019, {std::to_string(op.b)}));
            return push_of(env_.outer[op.b].cls);
        }
        case OpCode::GetScopeObject: {
            if (op.b >= s.scope.size()) return fail(verify_error(1019, {std::to_string(op.b)}));
            const OptValue v = s.scope[op.b].value;
            if (rw && v.known == Known::This && !in_.register0_written) op = Op::make(OpCode::GetLocal, 0);
            return push(s, v);
        }
        case OpCode::PushScope:
        case OpCode::PushWith: {
            const OptValue v = PENNON_TRY(pop(s));
            if (s.scope.size() >= in_.scope_limit) return fail(verify_error(1017));
            // The flag marks the scope object as known not to be null. It is set for plain scopes
            // and not for with scopes.
            if (rw && op.code == OpCode::PushScope && primitive_not_null(v)) op.f0 = 1;
            s.scope.push_back(ScopeEntry{v, op.code == OpCode::PushWith});
            return {};
        }
        case OpCode::PopScope:
            if (s.scope.empty()) return fail(verify_error(1018));
            s.scope.pop_back();
            return {};
        case OpCode::FindDef:
        case OpCode::FindProperty:
        case OpCode::FindPropStrict: return find_property(s, op, pass1);
        case OpCode::NewObject:
            // There are op.a pairs of name and value, so an object with 3 properties takes 6
            // values off. Popping twice also avoids doubling the count, which could overflow.
            PENNON_TRY_VOID(pop_k(op.a));
            PENNON_TRY_VOID(pop_k(op.a));
            return push_of(sys_.object, true);
        case OpCode::NewArray: PENNON_TRY_VOID(pop_k(op.a)); return push_of(sys_.array, true);
        case OpCode::NewActivation: return push_of(in_.activation_class, true);
        case OpCode::NewCatch: {
            if (op.b >= exceptions_.size()) return fail(verify_error(1107));
            // A handler without a catch class gets a plain Object as its scope.
            const Class c = exceptions_[op.b].catch_class;
            return push_of(c ? c : sys_.object, true);
        }
        case OpCode::NewClass: {
            PENNON_TRY_VOID(pop_k(1));
            return push_of(Class::from_ptr(op.ref<ClassData>())->c_class(), true);
        }
        case OpCode::NewFunction: {
            const Method m = Method::from_ptr(op.ref<MethodData>());
            // The first visit claims the method as a free function. Blocks can be interpreted
            // several times, so a method already marked free must pass too, while one bound to a
            // class is refused.
            if (m->association == MethodData::Association::None) {
                MethodData& w = m.write(cx_.mc());
                w.association = MethodData::Association::Free;
            } else if (m->association != MethodData::Association::Free) {
                return fail(verify_error(1107));
            }
            return push_of(sys_.function, true);
        }
        case OpCode::NextName:
        case OpCode::NextValue: PENNON_TRY_VOID(pop_k(2)); return push(s, OptValue{});
        case OpCode::Jump: ends = true; return process_jump(op.b, s, pass1);
        case OpCode::IfTrue:
        case OpCode::IfFalse: {
            const OptValue c = PENNON_TRY(pop(s));
            // Known conditions are used only for the rewrite. Pass 0 follows both edges even when
            // the outcome is clear, so the branch not taken is checked as well.
            if (rw) {
                const bool known_false = c.known == Known::False || c.known == Known::Null;
                const bool known_true = c.known == Known::True || (c.not_null && holds_only_objects(c.cls));
                const bool jumps = op.code == OpCode::IfTrue ? known_true : known_false;
                const bool falls = op.code == OpCode::IfTrue ? known_false : known_true;
                // The condition is still on the stack, so both replacements pop it. IfTrue on null
                // becomes a plain Pop, and IfTrue on a known true value becomes PopJump to the
                // same target.
                if (jumps) op = Op::make(OpCode::PopJump, 0, op.b);
                else if (falls) op = Op::make(OpCode::Pop);
            }
            const uint64_t target = op.code == OpCode::Pop ? 0 : op.b;
            // Once the branch has become a Pop it has no target, so no edge is followed.
            if (op.code == OpCode::Pop) return {};
            return process_jump(target, s, pass1);
        }
        case OpCode::LookupSwitch: {
            const OptValue i = PENNON_TRY(pop(s));
            // The index must be exactly int; an unknown class or another number class is refused.
            if (!i.cls || i.cls != sys_.int_) return fail(verify_error(1058, {"", "int"}));
            ends = true;
            const LookupSwitchData& sw = *op.ref<LookupSwitchData>();
            PENNON_TRY_VOID(process_jump(sw.default_target, s, pass1));
            for (uint64_t c : sw.cases) PENNON_TRY_VOID(process_jump(c, s, pass1));
            return {};
        }
        case OpCode::ReturnValue: {
            const OptValue v = PENNON_TRY(pop(s));
            ends = true;
            // A non-zero op.b means the op carries a class to coerce to. If the value already
            // matches it, a return without the class does the same work.
            if (rw && op.b != 0 && matches_type(v, Class::from_ptr(op.ref<ClassData>())))
                op = Op::make(OpCode::ReturnValue);
            return {};
        }
        case OpCode::ReturnVoid: ends = true; return {};
        // An op that should not reach this pass is reported as a host error, not as a verify error
        // in the method.
        default: return fail(Error::host(fmt::format("unexpected op {} in the type-aware pass", op_name(op.code))));
    }
}

// Runs one block from its entry state and passes the result to its successors. The state is taken
// by value, because a block that jumps to itself merges into the stored entry while this copy is
// still in use.
Result<void> Analysis::interpret(uint32_t block, State s, bool pass1) {
    const Block& b = blocks_[block];
    for (uint32_t i = b.start; i < b.start + b.len; ++i) {
        const Op& op = code_[i];
        bool forward = true;
        if (op.code == OpCode::LookupSwitch) {
            const LookupSwitchData& sw = *op.ref<LookupSwitchData>();
            // Forward means that every target lies after this op. A single case at or before it
            // makes the switch count as a backward jump.
            forward = sw.default_target > i;
            for (uint64_t c : sw.cases) forward = forward && c > i;
        } else if (op_has_target(op.code)) {
            forward = op_target(op) > i;
        }
        // The handler edge is taken before the op is applied, so the handler sees the locals as
        // they were when the op began. Doing this for each op that can throw makes the handler's
        // entry cover every state inside the range.
        if (!pass1 && op_can_throw(op.code, forward)) {
            for (const Exception& e : exceptions_) {
                if (e.from <= i && i < e.to) {
                    // A handler starts with the exception on its stack, so it needs room for at
                    // least one value.
                    if (in_.max_stack == 0) return fail(verify_error(1023));
                    // Only the locals survive a throw. The stack holds the exception alone, of
                    // unknown type, and the scope starts out empty.
                    State h;
                    h.locals = s.locals;
                    h.stack.push_back(OptValue{});
                    PENNON_TRY_VOID(process_jump(e.target, h, false));
                }
            }
        }
        bool ends = false;
        PENNON_TRY_VOID(transfer(s, i, pass1, ends));
        if (ends) return {};
    }
    // Reached when the last op lets control run on, so the next block is a successor like any jump
    // target. Running past the last op is refused.
    const uint32_t next = b.start + b.len;
    if (next >= code_.size()) return fail(verify_error(1020));
    return process_jump(next, s, pass1);
}

// The order matters: blocks first, then the entry state, then pass 0 until no block is queued,
// then the handlers, and pass 1 last.
Result<void> Analysis::run() {
    // Blocks: cut after a transfer of control and before every target.
    const auto ends_block = [](OpCode c) {
        return c == OpCode::Jump || c == OpCode::LookupSwitch || c == OpCode::ReturnValue || c == OpCode::ReturnVoid ||
               c == OpCode::Throw;
    };
    // With six ops, a Jump at 2 and a target at 4, the cuts give blocks of ops 0 to 2, 3 alone,
    // and 4 to 5.
    uint32_t start = 0;
    for (uint32_t i = 0; i < code_.size(); ++i) {
        // The test against start avoids an empty block when a target directly follows a transfer
        // of control.
        if (i > start && in_.targets.count(i)) {
            blocks_.push_back({start, i - start});
            start = i;
        }
        if (ends_block(code_[i].code)) {
            blocks_.push_back({start, i + 1 - start});
            start = i + 1;
        }
    }
    if (start < code_.size()) blocks_.push_back({start, static_cast<uint32_t>(code_.size()) - start});
    // The entry states may hold at most this many values together.
    const uint64_t per_state = uint64_t{in_.local_count} + in_.max_stack;
    // Checked before any state is allocated and computed at 64 bits, so large counts cannot wrap.
    // For example, 1000 blocks with 10 locals and a stack of 6 count as 16000 values.
    if (blocks_.size() * per_state > kMaxAnalysisValues) return fail(verify_error(1107));
    for (uint32_t b = 0; b < blocks_.size(); ++b) block_at_.emplace(blocks_[b].start, b);
    entries_.resize(blocks_.size());
    queued_.assign(blocks_.size(), false);

    // The entry state of the method.
    State entry;
    entry.locals.resize(in_.local_count);
    const Method& m = in_.method;
    // A method that is not bound to a class still has a this, typed only as Object, and it is
    // taken as not null in either case.
    OptValue self = of(m->bound_class ? m->bound_class : sys_.object, true);
    self.known = Known::This;
    entry.locals[0] = self;
    // Parameters fill the locals from 1 upwards. They may be null, and one without a class starts
    // as unknown, like the remaining locals.
    for (size_t i = 0; i < m->params.size(); ++i)
        entry.locals[i + 1] = of(i < m->param_classes.size() ? m->param_classes[i] : Class());
    // Either flag adds one more local that holds an Array, right behind the parameters: local 3
    // for a method with two of them.
    if (m->abc_flags & (0x01 | 0x04)) entry.locals[m->params.size() + 1] = of(sys_.array, true);
    // Must come before block 0 is touched, since an empty op list has no blocks.
    if (blocks_.empty()) return fail(verify_error(1020));
    entries_[0] = entry;
    queue(0);

    while (!worklist_.empty()) {
        const uint32_t b = worklist_.back();
        worklist_.pop_back();
        // Cleared before the block runs, so that the block can be queued again if it loops back to
        // itself with weaker facts.
        queued_[b] = false;
        PENNON_TRY_VOID(interpret(b, *entries_[b], false));
    }

    // A handler that no analysed op reaches covers nothing.
    for (Exception& e : exceptions_) {
        const auto it = block_at_.find(e.target);
        // Zeroing the three fields makes the range empty, so the handler matches no op. The map is
        // tested first because a target may not start a block at all.
        if (e.to > e.from && (it == block_at_.end() || !entries_[it->second])) e.from = e.to = e.target = 0;
    }

    if (env_.optimize) {
        for (uint32_t b = 0; b < blocks_.size(); ++b)
            if (entries_[b]) PENNON_TRY_VOID(interpret(b, *entries_[b], true));
    }
    return {};
}

}  // namespace

// Builds a fresh analysis for one method and edits code and exceptions in place. After an error
// both may already be partly changed, so a failed call does not leave them as they were.
Result<void> type_aware_pass(PassInput& in, std::vector<Op>& code, std::vector<Exception>& exceptions) {
    Analysis a(in, code, exceptions);
    return a.run();
}

}  // namespace pennon_core::avm2::verify
