// Decoding the reachable code of a body, checking and translating each
// instruction, and handing the op list to the later passes.
#include "core/avm2/verify/verify.hpp"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <utility>

#include "core/avm2/translation_unit.hpp"
#include "core/avm2/verify/internal.hpp"
#include "core/avm2/vtable.hpp"
#include "swf/avm2/read.hpp"

namespace pennon_core::avm2::verify {

namespace abc = swf::avm2::types;
using K = abc::OpKind;

// Takes wide strings so that a name from the ABC file, such as the class name in lookup_class,
// goes into the message without loss. The narrow overload below widens each char as Latin-1.
Error verify_error_w(uint32_t code, std::initializer_list<WStr> args) {
    return Error::make(ErrorClass::VerifyError, code, args);
}

// The views often point at temporaries made by dec or display_name at the call site. Those live
// only until the calling expression ends, so the error has to be built here, not later.
Error verify_error(uint32_t code, std::initializer_list<std::string_view> args) {
    std::vector<WStr> w;
    for (std::string_view a : args) w.push_back(WStr::from_latin1(a));
    return Error::make(ErrorClass::VerifyError, code, std::span<const WStr>(w));
}

// Looks up each class by its unqualified name in the public namespace of the given domain. The
// lookups are not checked, so a name that the domain does not have leaves an empty field rather
// than raising an error.
SystemClasses SystemClasses::from_domain(Context& cx, Domain builtin) {
    const Namespace pub = Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions);
    const auto get = [&](const char* n) {
        return domain_get_class(cx, builtin, Multiname::plain(pub, cx.strings.intern_static(WStr::from_latin1(n))));
    };
    SystemClasses s;
    s.object = get("Object");
    s.int_ = get("int");
    s.uint_ = get("uint");
    s.number = get("Number");
    s.boolean = get("Boolean");
    s.string = get("String");
    s.array = get("Array");
    s.function = get("Function");
    s.void_ = get("void");
    s.namespace_ = get("Namespace");
    return s;
}

namespace {

// Bits of the method's flags in the ABC format. The first three shape the frame and the activation
// class in run, and kSetDxns decides whether translate accepts the two dxns instructions.
constexpr uint8_t kNeedArguments = 0x01, kNeedActivation = 0x02, kNeedRest = 0x04, kSetDxns = 0x40;

// State of one byte of the body. OpStart is the first byte of a decoded instruction and the only
// decoded state a path may enter. OpStartNonJumpable is the second byte of an instruction that
// became two ops and holds the second one. OpContinue is any other operand byte.
enum class ByteInfo : uint8_t { NotYetReached, OpStart, OpStartNonJumpable, OpContinue };

// True when the namespace or the name is taken from the stack at run time. Such a multiname cannot
// be resolved to a class during verification.
bool is_lazy(const Multiname& m) {
    return (m.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME)) != 0;
}

std::string dec(int64_t n) { return fmt::format("{}", n); }

// An instruction decoded at an offset, with the offset after it.
struct Decoded {
    abc::Op op;
    uint32_t next = 0;
};

// Turns the bytes of one body into a dense op list. decode_path follows control flow and files ops
// by byte offset, run then packs them in offset order and rewrites targets from byte offsets to op
// indexes, and build_exceptions does the same for the handler table. Results that the later passes
// need go out through the PassInput reference.
class Decoder {
public:
    // Keeps references, so the environment, body and PassInput must outlive the decoder. code_ has
    // to stay declared before the vectors that are sized from it, since members are initialised in
    // declaration order.
    Decoder(const VerifyEnv& env, Method method, const abc::Method& am, const abc::MethodBody& body, PassInput& pass)
        : env_(env),
          cx_(env.cx),
          method_(method),
          am_(am),
          body_(body),
          code_(body.code),
          pass_(pass),
          info_(code_.size(), ByteInfo::NotYetReached),
          first_(code_.size()),
          second_(code_.size()),
          target_offset_(code_.size(), -1) {}

    Result<VerifiedInfo> run();

private:
    // Used only for error text, so a missing or unreadable name gives an empty string instead of a
    // second error. Each UTF-16 unit from 0x80 up becomes one '?'.
    std::string display_name() const {
        if (am_.name.value == 0) return {};
        auto s = pool_string(cx_, method_->unit, am_.name.value);
        if (!s) return {};
        std::string out;
        for (uint16_t c : s->as_wstr()) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }

    // Decodes without touching any state, so check_target can also use it to peek. The offset
    // after the op comes from what the reader has left: with 10 bytes, a 4-byte branch at 4 leaves
    // 2, so next is 8. pos must not exceed the code size.
    Result<Decoded> read_at(uint32_t pos) const {
        swf::avm2::read::Reader r(std::span<const uint8_t>(code_).subspan(pos));
        auto op = r.read_op();
        // An unknown opcode is reported with its value and offset. Other read failures, such as
        // operands cut off by the end of the code, give 1020.
        if (!op) {
            if (const auto* ill = std::get_if<swf::error::AbcParseError::IllegalOpcode>(&op.error().value))
                return fail(verify_error(1011, {display_name(), dec(ill->opcode), dec(pos)}));
            return fail(verify_error(1020));
        }
        return Decoded{std::move(*op), static_cast<uint32_t>(code_.size() - r.remaining())};
    }

    // Queues an offset once, however many branches and handlers lead to it. check_target also
    // reads seen_ to tell whether a backward target is already known.
    void push_target(uint32_t t) {
        if (seen_.insert(t).second) worklist_.push_back(t);
    }

    // Takes a 64-bit offset so that a negative or very large sum is still visible as such and
    // fails the range test instead of wrapping to a valid position.
    Result<void> check_target(int64_t t, bool forward) {
        if (t < 0 || t >= static_cast<int64_t>(code_.size())) return fail(verify_error(1021));
        const auto at = static_cast<uint32_t>(t);
        if (info_[at] == ByteInfo::OpContinue || info_[at] == ByteInfo::OpStartNonJumpable)
            return fail(verify_error(1021));
        // A backward branch to an offset that nothing has targeted before must land on a Label
        // instruction. Forward branches and known targets are exempt. The raw byte is read again
        // because the translated op for Label is a plain Nop.
        if (seen_.count(at) || forward) return {};
        auto d = read_at(at);
        if (!d || d->op.kind != K::Label) return fail(verify_error(1021));
        return {};
    }

    // Resolves a class during verification, so a name that the domain cannot find fails the whole
    // method rather than the single instruction at run time.
    Result<Class> lookup_class(uint32_t index) {
        auto m = PENNON_TRY(pool_maybe_uninitialized_multiname(cx_, method_->unit, index));
        if (is_lazy(*m)) return fail(verify_error(1014, {"[]"}));
        const Class c = domain_get_class(cx_, env_.domain, *m);
        if (!c) return fail(verify_error_w(1014, {m->to_qualified_name(cx_.mc()).as_wstr()}));
        return c;
    }

    // Index 0 is refused here, before pool_string sees it. The reported size counts the implicit
    // entry 0 of an ABC pool, so a pool with 3 stored strings is reported as 4.
    Result<AvmAtom> string_or_err(uint32_t index) {
        if (index == 0)
            return fail(verify_error(1032, {"0", dec(method_->unit->abc->constant_pool.strings.size() + 1)}));
        return pool_string(cx_, method_->unit, index);
    }

    // The vector leaves out the implicit entry 0, so pool index 1 reads element 0. With 3 stored
    // values, indexes 1 to 3 are valid and 4 fails with the arguments 4 and 4.
    template <class T>
    Result<T> pool_number(const std::vector<T>& pool, uint32_t index) {
        if (index == 0 || index > pool.size()) return fail(verify_error(1032, {dec(index), dec(pool.size() + 1)}));
        return pool[index - 1];
    }

    Result<pennon_gc::Gc<Multiname>> multiname(uint32_t index) {
        return pool_maybe_uninitialized_multiname(cx_, method_->unit, index);
    }

    // Registers run from 0 to num_locals - 1, and that count includes the receiver and the
    // parameters.
    Result<void> check_register(uint32_t r) {
        if (r >= body_.num_locals) return fail(verify_error(1025, {dec(r)}));
        return {};
    }

    Result<std::pair<Op, std::optional<Op>>> translate(const abc::Op& in, uint32_t pos, uint32_t next);
    Result<void> decode_path(uint32_t start);
    Result<void> build_exceptions(VerifiedInfo& out);

    const VerifyEnv& env_;
    Context& cx_;
    Method method_;
    const abc::Method& am_;
    const abc::MethodBody& body_;
    const std::vector<uint8_t>& code_;
    PassInput& pass_;

    // Indexed by byte offset, one entry for each byte of code, like first_, second_ and
    // target_offset_.
    std::vector<ByteInfo> info_;
    // The first op of an instruction is stored at its own offset and the second op, if there is
    // one, at the offset plus one. Walking the bytes in order therefore yields the two side by
    // side.
    std::vector<Op> first_, second_;
    // The byte offset each branch op aims at, by the offset of its op.
    std::vector<int64_t> target_offset_;
    std::vector<uint32_t> worklist_;
    std::unordered_set<uint32_t> seen_;
    // Serves only to choose the error code when a path starts in the middle of an instruction:
    // 1054 for a handler, 1021 for a branch.
    std::unordered_set<uint32_t> handler_targets_;
    // Marks the entries whose range covers a reachable instruction that can throw. Only for these
    // does build_exceptions check and convert the offsets.
    std::vector<bool> used_exceptions_;
    std::vector<uint32_t> op_index_;  // by byte offset; max: none
    // Filled by run after resolve_info and before any decoding, because the return ops embed it.
    Class return_class_;
};

// Checks the operands of one instruction and gives the one or two ops that replace it. Branch ops
// leave here without a target and a switch holds byte offsets; run fills in op indexes once all
// ops have a place. An error is returned as a value, and decode_path raises it only after checking
// the branch targets.
Result<std::pair<Op, std::optional<Op>>> Decoder::translate(const abc::Op& in, uint32_t pos, uint32_t next) {
    using R = std::pair<Op, std::optional<Op>>;
    const auto one = [](Op op) { return R{op, std::nullopt}; };
    const auto simple = [&](OpCode c, uint32_t a = 0, uint64_t b = 0) { return R{Op::make(c, a, b), std::nullopt}; };
    const auto mn_op = [&](OpCode c, uint32_t index, uint32_t a = 0) -> Result<R> {
        auto m = PENNON_TRY(multiname(index));
        return one(Op::with_ref(c, m.get(), a));
    };
    // Splits a compare-and-branch into a comparison and a conditional jump. Nop as the comparison
    // means that the instruction tests nothing or takes a ready Boolean, and gives a single op.
    const auto branch = [&](OpCode compare, OpCode jump) -> R {
        Op j = Op::make(jump);
        if (compare == OpCode::Nop) return one(j);
        return R{Op::make(compare), j};
    };
    const auto u32 = [&] { return in.as<abc::op::U32Index>().index; };

    switch (in.kind) {
// clang-format off
#define SIMPLE(k) \
    case K::k: return simple(OpCode::k);
        // Instructions without operands whose op has the same name. One with an immediate must not
        // be listed here, as the macro would drop its operand.
        SIMPLE(Add) SIMPLE(AddI) SIMPLE(AsTypeLate) SIMPLE(BitAnd) SIMPLE(BitNot) SIMPLE(BitOr) SIMPLE(BitXor)
        SIMPLE(Bkpt) SIMPLE(CheckFilter) SIMPLE(CoerceA) SIMPLE(CoerceB) SIMPLE(CoerceD) SIMPLE(CoerceI)
        SIMPLE(CoerceO) SIMPLE(CoerceS) SIMPLE(CoerceU) SIMPLE(ConvertO) SIMPLE(ConvertS) SIMPLE(Decrement)
        SIMPLE(DecrementI) SIMPLE(Divide) SIMPLE(Dup) SIMPLE(Equals) SIMPLE(EscXAttr) SIMPLE(EscXElem)
        SIMPLE(GreaterEquals) SIMPLE(GreaterThan) SIMPLE(HasNext) SIMPLE(In) SIMPLE(Increment)
        SIMPLE(IncrementI) SIMPLE(InstanceOf) SIMPLE(IsTypeLate) SIMPLE(LessEquals) SIMPLE(LessThan)
        SIMPLE(Lf32) SIMPLE(Lf64) SIMPLE(Li16) SIMPLE(Li32) SIMPLE(Li8) SIMPLE(LShift) SIMPLE(Modulo)
        SIMPLE(Multiply) SIMPLE(MultiplyI) SIMPLE(Negate) SIMPLE(NegateI) SIMPLE(NextName) SIMPLE(NextValue)
        SIMPLE(Nop) SIMPLE(Not) SIMPLE(Pop) SIMPLE(PopScope) SIMPLE(PushFalse) SIMPLE(PushNull)
        SIMPLE(PushScope) SIMPLE(PushTrue) SIMPLE(PushUndefined) SIMPLE(PushWith) SIMPLE(RShift) SIMPLE(Sf32)
        SIMPLE(Sf64) SIMPLE(Si16) SIMPLE(Si32) SIMPLE(Si8) SIMPLE(StrictEquals) SIMPLE(Subtract)
        SIMPLE(SubtractI) SIMPLE(Swap) SIMPLE(Sxi1) SIMPLE(Sxi16) SIMPLE(Sxi8) SIMPLE(Throw) SIMPLE(Timestamp)
        SIMPLE(TypeOf) SIMPLE(URShift)
#undef SIMPLE
        case K::ConvertB: return simple(OpCode::CoerceB);
        // clang-format on
        case K::ConvertD: return simple(OpCode::CoerceD);
        // Converting and coercing to a number or Boolean give the same value, so both forms share
        // an op. ConvertS and ConvertO keep their own, because null and undefined are treated
        // differently there.
        case K::ConvertI: return simple(OpCode::CoerceI);
        case K::ConvertU: return simple(OpCode::CoerceU);
        // The Nop is needed even though it does nothing: it gives the label's byte offset an entry
        // in op_index_, so that branches to it can be mapped. remove_nops comes last in
        // verify_method.
        case K::Label: return simple(OpCode::Nop);
        case K::ApplyType: return simple(OpCode::ApplyType, in.as<abc::op::Args>().num_args);
        case K::Call: return simple(OpCode::Call, in.as<abc::op::Args>().num_args);
        case K::Construct: return simple(OpCode::Construct, in.as<abc::op::Args>().num_args);
        case K::ConstructSuper: return simple(OpCode::ConstructSuper, in.as<abc::op::Args>().num_args);
        case K::NewArray: return simple(OpCode::NewArray, in.as<abc::op::Args>().num_args);
        case K::NewObject: return simple(OpCode::NewObject, in.as<abc::op::Args>().num_args);
        case K::BkptLine: return simple(OpCode::BkptLine, in.as<abc::op::Line>().line_num);
        case K::DebugLine: return simple(OpCode::DebugLine, in.as<abc::op::Line>().line_num);
        case K::GetLocal:
        case K::SetLocal:
        case K::Kill:
        case K::IncLocal:
        case K::IncLocalI:
        case K::DecLocal:
        case K::DecLocalI: {
            PENNON_TRY_VOID(check_register(u32()));
            const OpCode c = in.kind == K::GetLocal    ? OpCode::GetLocal
                             : in.kind == K::SetLocal  ? OpCode::SetLocal
                             : in.kind == K::Kill      ? OpCode::Kill
                             : in.kind == K::IncLocal  ? OpCode::IncLocal
                             : in.kind == K::IncLocalI ? OpCode::IncLocalI
                             : in.kind == K::DecLocal  ? OpCode::DecLocal
                                                       : OpCode::DecLocalI;
            return simple(c, u32());
        }
        case K::HasNext2: {
            const auto& h = in.as<abc::op::HasNext2>();
            PENNON_TRY_VOID(check_register(h.object_register));
            PENNON_TRY_VOID(check_register(h.index_register));
            // The instruction updates both registers, the object and the index, so one register
            // cannot serve as both.
            if (h.object_register == h.index_register) return fail(verify_error(1124));
            Op op = Op::make(OpCode::HasNext2, h.object_register);
            // The object register is in a and the index register in the low half of b.
            // verify_method reads them from the same places when it looks for writes to register
            // 0.
            op.set_b_pair(h.index_register, 0);
            return one(op);
        }
        case K::Dxns: {
            if (!(am_.flags & kSetDxns)) return fail(verify_error(1015, {display_name()}));
            auto s = PENNON_TRY(string_or_err(in.as<abc::op::StringIndex>().index.value));
            return one(Op::with_ref(OpCode::Dxns, s.repr().get()));
        }
        case K::DxnsLate:
            if (!(am_.flags & kSetDxns)) return fail(verify_error(1015, {display_name()}));
            return simple(OpCode::DxnsLate);
        case K::PushString: {
            auto s = PENNON_TRY(string_or_err(in.as<abc::op::PushString>().value.value));
            return one(Op::with_ref(OpCode::PushString, s.repr().get()));
        }
        case K::DebugFile: {
            auto s = PENNON_TRY(string_or_err(in.as<abc::op::DebugFile>().file_name.value));
            return one(Op::with_ref(OpCode::DebugFile, s.repr().get()));
        }
        case K::Debug: {
            const auto& d = in.as<abc::op::Debug>();
            auto s = PENNON_TRY(string_or_err(d.register_name.value));
            Op op = Op::with_ref(OpCode::Debug, s.repr().get());
            op.f0 = d.register_;
            op.f1 = d.is_local_register ? 1 : 0;
            return one(op);
        }
        case K::PushInt: {
            auto v =
                PENNON_TRY(pool_number(method_->unit->abc->constant_pool.ints, in.as<abc::op::PushInt>().value.value));
            // The value travels as its 32-bit pattern, so -1 is stored as 0xFFFFFFFF. PushByte and
            // PushShort go through int32_t first to extend the sign, and can then share this op.
            return simple(OpCode::PushInt, static_cast<uint32_t>(v));
        }
        case K::PushUint: {
            auto v = PENNON_TRY(
                pool_number(method_->unit->abc->constant_pool.uints, in.as<abc::op::PushUint>().value.value));
            return simple(OpCode::PushUint, v);
        }
        case K::PushDouble: {
            auto v = PENNON_TRY(
                pool_number(method_->unit->abc->constant_pool.doubles, in.as<abc::op::PushDouble>().value.value));
            return simple(OpCode::PushDouble, 0, Op::f64_bits(v));
        }
        // Writes the bits directly, so the NaN payload is fixed and does not depend on the host's
        // own quiet NaN.
        case K::PushNaN: return simple(OpCode::PushDouble, 0, 0x7FFFFFFFE0000000ull);
        case K::PushByte:
            return simple(OpCode::PushInt,
                          static_cast<uint32_t>(static_cast<int32_t>(in.as<abc::op::PushByte>().value)));
        case K::PushShort:
            return simple(OpCode::PushInt,
                          static_cast<uint32_t>(static_cast<int32_t>(in.as<abc::op::PushShort>().value)));
        case K::PushNamespace: {
            auto ns = PENNON_TRY(pool_namespace(cx_, method_->unit, in.as<abc::op::PushNamespace>().value.value));
            // An op refers to its operand by pointer, so the namespace value is boxed in a
            // collected cell first.
            const auto box = pennon_gc::Gc<Namespace>::make(cx_.mc(), ns);
            return one(Op::with_ref(OpCode::PushNamespace, box.get()));
        }
        case K::FindDef:
        case K::GetLex: {
            auto m = PENNON_TRY(multiname(in.as<abc::op::MultinameIndex>().index.value));
            // Neither instruction takes name parts from the stack, so a lazy multiname has nothing
            // to be completed from.
            if (is_lazy(*m)) return fail(verify_error(1078, {"", ""}));
            if (in.kind == K::FindDef) return one(Op::with_ref(OpCode::FindDef, m.get()));
            // GetLex becomes a search for the object that holds the name, followed by a read of
            // the same name from it. Both ops share one multiname.
            return R{Op::with_ref(OpCode::FindPropStrict, m.get()), Op::with_ref(OpCode::GetProperty, m.get())};
        }
        case K::GetSuper: return mn_op(OpCode::GetSuper, in.as<abc::op::MultinameIndex>().index.value);
        case K::SetSuper: return mn_op(OpCode::SetSuper, in.as<abc::op::MultinameIndex>().index.value);
        case K::GetDescendants: return mn_op(OpCode::GetDescendants, in.as<abc::op::MultinameIndex>().index.value);
        case K::FindPropStrict: return mn_op(OpCode::FindPropStrict, in.as<abc::op::MultinameIndex>().index.value);
        case K::FindProperty: return mn_op(OpCode::FindProperty, in.as<abc::op::MultinameIndex>().index.value);
        case K::InitProperty: return mn_op(OpCode::InitProperty, in.as<abc::op::MultinameIndex>().index.value);
        case K::DeleteProperty: return mn_op(OpCode::DeleteProperty, in.as<abc::op::MultinameIndex>().index.value);
        case K::GetProperty:
        case K::SetProperty: {
            auto m = PENNON_TRY(multiname(in.as<abc::op::MultinameIndex>().index.value));
            const bool get = in.kind == K::GetProperty;
            const uint8_t lazy = m->flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME);
            OpCode c = get ? OpCode::GetProperty : OpCode::SetProperty;
            // Only the name is lazy here, as in obj[key]. With a public namespace in the set and
            // no attribute, or with association code 1, the Dynamic form is used. Any other lazy
            // multiname, including one with a lazy namespace, takes the Late form, and a fully
            // static name keeps the plain op.
            if (lazy == MultinameFlags::HAS_LAZY_NAME &&
                ((!m->is_attribute() && m->includes_public()) || env_.association_code == 1))
                c = get ? OpCode::GetPropertyDynamic : OpCode::SetPropertyDynamic;
            else if (lazy != 0) c = get ? OpCode::GetPropertyLate : OpCode::SetPropertyLate;
            return one(Op::with_ref(c, m.get()));
        }
        case K::CallProperty:
        case K::CallPropLex:
        case K::CallPropVoid:
        case K::CallSuper:
        case K::CallSuperVoid:
        case K::ConstructProp: {
            const auto& c = in.as<abc::op::MultinameCall>();
            auto m = PENNON_TRY(multiname(c.index.value));
            // CallSuperVoid has no op of its own and falls into the last arm. It is then completed
            // by a Pop that discards the result, whereas CallPropVoid is a single op.
            const OpCode code = in.kind == K::CallProperty    ? OpCode::CallProperty
                                : in.kind == K::CallPropLex   ? OpCode::CallPropLex
                                : in.kind == K::CallPropVoid  ? OpCode::CallPropVoid
                                : in.kind == K::ConstructProp ? OpCode::ConstructProp
                                                              : OpCode::CallSuper;
            const Op op = Op::with_ref(code, m.get(), c.num_args);
            if (in.kind == K::CallSuperVoid) return R{op, Op::make(OpCode::Pop)};
            return one(op);
        }
        // No form of this instruction is accepted. Index 0 merely gets a different error code.
        case K::CallMethod: {
            const auto& c = in.as<abc::op::MethodCall>();
            if (c.index == 0) return fail(verify_error(1072));
            return fail(verify_error(1051, {""}));
        }
        case K::CallStatic: {
            const auto& c = in.as<abc::op::StaticCall>();
            auto m = PENNON_TRY(load_method(cx_, method_->unit, c.index.value, false));
            return one(Op::with_ref(OpCode::CallStatic, m.get(), c.num_args));
        }
        case K::NewFunction: {
            auto m = PENNON_TRY(load_method(cx_, method_->unit, in.as<abc::op::MethodIndex>().index.value, true));
            return one(Op::with_ref(OpCode::NewFunction, m.get()));
        }
        case K::NewClass: {
            auto c = PENNON_TRY(load_class(cx_, method_->unit, in.as<abc::op::ClassIndex>().index.value));
            return one(Op::with_ref(OpCode::NewClass, c.get()));
        }
        // The index stays usable after decoding because build_exceptions emits one entry for each
        // exception of the body, in the same order, including entries whose range is never used.
        case K::NewCatch: return simple(OpCode::NewCatch, 0, in.as<abc::op::ExceptionIndex>().index.value);
        case K::NewActivation:
            // run builds the activation class before decoding, and only when the method has
            // kNeedActivation set. Without that flag the instruction is refused.
            if (!pass_.activation_class) return fail(verify_error(1113));
            return one(Op::with_ref(OpCode::NewActivation, pass_.activation_class.get()));
        case K::AsType:
        case K::Coerce:
        case K::IsType: {
            auto c = PENNON_TRY(lookup_class(in.as<abc::op::MultinameIndex>().index.value));
            const OpCode code = in.kind == K::AsType   ? OpCode::AsType
                                : in.kind == K::Coerce ? OpCode::Coerce
                                                       : OpCode::IsType;
            return one(Op::with_ref(code, c.get()));
        }
        case K::ReturnValue: return one(Op::with_ref(OpCode::ReturnValue, return_class_.get()));
        case K::ReturnVoid: return one(Op::with_ref(OpCode::ReturnVoid, return_class_.get()));
        case K::GetSlot:
        case K::SetSlot:
        case K::GetGlobalSlot:
        case K::SetGlobalSlot: {
            const uint32_t id = u32();
            // Slot ids in ABC count from 1 and the ops count from 0, so id 3 becomes slot 2.
            // Testing for 0 first keeps the subtraction from wrapping.
            if (id == 0) return fail(verify_error(1026, {"0", "", ""}));
            const uint64_t slot = id - 1;
            if (in.kind == K::GetSlot) return simple(OpCode::GetSlot, 0, slot);
            if (in.kind == K::SetSlot) return simple(OpCode::SetSlot, 0, slot);
            if (in.kind == K::SetGlobalSlot) return simple(OpCode::SetGlobalSlot, 0, slot);
            // The global object is the outermost scope. That is entry 0 of the outer chain if
            // there is one, and otherwise entry 0 of this method's own scope stack.
            const Op scope = env_.outer.empty() ? Op::make(OpCode::GetScopeObject) : Op::make(OpCode::GetOuterScope);
            return R{scope, Op::make(OpCode::GetSlot, 0, slot)};
        }
        case K::GetGlobalScope:
            return one(env_.outer.empty() ? Op::make(OpCode::GetScopeObject) : Op::make(OpCode::GetOuterScope));
        case K::GetOuterScope:
            // The outer chain is already known at this point, so the index can be checked once
            // here.
            if (u32() >= env_.outer.size()) return fail(verify_error(1019, {""}));
            return simple(OpCode::GetOuterScope, 0, u32());
        case K::GetScopeObject: return simple(OpCode::GetScopeObject, 0, in.as<abc::op::ScopeObject>().index);
        case K::Jump: return branch(OpCode::Nop, OpCode::Jump);
        case K::IfTrue: return branch(OpCode::Nop, OpCode::IfTrue);
        case K::IfFalse: return branch(OpCode::Nop, OpCode::IfFalse);
        case K::IfEq: return branch(OpCode::Equals, OpCode::IfTrue);
        case K::IfNe: return branch(OpCode::Equals, OpCode::IfFalse);
        case K::IfGe: return branch(OpCode::GreaterEquals, OpCode::IfTrue);
        // The negated forms keep the comparison and flip the jump. Using LessThan here would be
        // wrong for NaN: NaN >= 1 is false, so IfNge must jump, while NaN < 1 is false too and
        // IfLt must not.
        case K::IfNge: return branch(OpCode::GreaterEquals, OpCode::IfFalse);
        case K::IfGt: return branch(OpCode::GreaterThan, OpCode::IfTrue);
        case K::IfNgt: return branch(OpCode::GreaterThan, OpCode::IfFalse);
        case K::IfLe: return branch(OpCode::LessEquals, OpCode::IfTrue);
        case K::IfNle: return branch(OpCode::LessEquals, OpCode::IfFalse);
        case K::IfLt: return branch(OpCode::LessThan, OpCode::IfTrue);
        case K::IfNlt: return branch(OpCode::LessThan, OpCode::IfFalse);
        case K::IfStrictEq: return branch(OpCode::StrictEquals, OpCode::IfTrue);
        case K::IfStrictNe: return branch(OpCode::StrictEquals, OpCode::IfFalse);
        case K::LookupSwitch: {
            const auto& sw = *in.as<abc::op::LookupSwitch>();
            LookupSwitchData d;
            // Switch offsets count from the switch opcode itself, not from the following
            // instruction as branch offsets do. The sums are byte offsets for now. A negative one
            // survives the cast, as check_target tests its own signed copy and run casts back.
            d.default_target = static_cast<uint64_t>(int64_t{pos} + sw.default_offset);
            for (int32_t c : sw.case_offsets) d.cases.push_back(static_cast<uint64_t>(int64_t{pos} + c));
            const auto rec = pennon_gc::Gc<LookupSwitchData>::make(cx_.mc(), std::move(d));
            return one(Op::with_ref(OpCode::LookupSwitch, rec.get()));
        }
    }
    (void)next;
    // Reached by an instruction kind that has no case above. The opcode byte is not available
    // here, so 0 is reported in its place.
    return fail(verify_error(1011, {display_name(), dec(0), dec(pos)}));
}

// Control never falls through to the next instruction after these, so decode_path ends the path.
// What follows is decoded only if something else targets it.
bool is_terminal(K k) {
    return k == K::Jump || k == K::LookupSwitch || k == K::ReturnValue || k == K::ReturnVoid || k == K::Throw;
}

// The kinds that carry a single Branch operand. LookupSwitch is left out because its operand has
// another type and its offsets another base.
bool is_branch(K k) {
    switch (k) {
        case K::IfTrue:
        case K::IfFalse:
        case K::Jump:
        case K::IfEq:
        case K::IfNe:
        case K::IfGe:
        case K::IfNge:
        case K::IfGt:
        case K::IfNgt:
        case K::IfLe:
        case K::IfNle:
        case K::IfLt:
        case K::IfNlt:
        case K::IfStrictEq:
        case K::IfStrictNe: return true;
        default: return false;
    }
}

// Decodes straight ahead from start until it reaches a terminal instruction or code that is
// already decoded, queueing every target it meets. Running off the end of the code is error 1020.
// Revisiting an instruction would translate it twice, which the OpStart test prevents.
Result<void> Decoder::decode_path(uint32_t start) {
    // Handler targets are queued without a range check, so start may lie past the end. Clamping it
    // leads to the 1020 error in the loop instead of a read outside info_.
    uint32_t pos = std::min<uint32_t>(start, static_cast<uint32_t>(code_.size()));
    // A path may join code already decoded only at the start of an instruction.
    if (pos < code_.size() && (info_[pos] == ByteInfo::OpContinue || info_[pos] == ByteInfo::OpStartNonJumpable))
        return fail(handler_targets_.count(pos) ? verify_error(1054) : verify_error(1021));
    for (;;) {
        if (pos < code_.size() && info_[pos] == ByteInfo::OpStart) return {};
        if (pos >= code_.size()) return fail(verify_error(1020));
        auto d = PENNON_TRY(read_at(pos));
        const abc::Op& in = d.op;
        const uint32_t next = d.next;
        // The bytes of this instruction must be new: instructions never overlap.
        for (uint32_t b = pos + 1; b < next; ++b)
            if (info_[b] != ByteInfo::NotYetReached) return fail(verify_error(1021));

        // Branch targets, and whether all of them lie ahead.
        std::vector<std::pair<int64_t, bool>> targets;
        if (is_branch(in.kind)) {
            const int32_t off = in.as<abc::op::Branch>().offset;
            // Branch offsets count from the end of the instruction: a 4-byte branch at 10 with
            // offset -6 aims at 14 - 6 = 8.
            targets.emplace_back(int64_t{next} + off, off >= 0);
        } else if (in.kind == K::LookupSwitch) {
            const auto& sw = *in.as<abc::op::LookupSwitch>();
            targets.emplace_back(int64_t{pos} + sw.default_offset, sw.default_offset >= 0);
            for (int32_t c : sw.case_offsets) targets.emplace_back(int64_t{pos} + c, c >= 0);
        }

        // Translation first gives the ops whose raising decides the handler edges.
        auto ops = translate(in, pos, next);
        bool forward = true;
        // An instruction without targets counts as forward. A switch must aim strictly past its
        // own opcode, so a case that leads back to the switch itself counts as backward.
        for (const auto& [t, f] : targets) forward = forward && (in.kind == K::LookupSwitch ? (t > pos) : f);
        bool throws;
        if (ops) {
            throws =
                op_can_throw(ops->first.code, forward) || (ops->second && op_can_throw(ops->second->code, forward));
        } else {
            // With no ops to ask, assume that it can throw. The covering handlers are then
            // recorded, although the translation error ends the decoding further down.
            throws = true;
        }
        if (throws) {
            for (size_t i = 0; i < body_.exceptions.size(); ++i) {
                const abc::Exception& e = body_.exceptions[i];
                // The range is half open: for 4 to 9, an instruction at 4 is covered and one at 9
                // is not. Handler code is reached only through this edge, so a handler whose range
                // holds nothing that throws is not decoded on its account.
                if (e.from_offset <= pos && pos < e.to_offset) {
                    used_exceptions_[i] = true;
                    handler_targets_.insert(e.target_offset);
                    push_target(e.target_offset);
                }
            }
        }
        for (const auto& [t, f] : targets) {
            // Targets are checked before the translation result is raised, so a bad branch target
            // is the error reported when both are wrong.
            if (auto r = check_target(t, f); !r) return r;
            push_target(static_cast<uint32_t>(t));
        }
        // Marks the whole instruction first and then raises its first byte to OpStart. A switch
        // case that aims into its own operands passes check_target, as these bytes are still new
        // then, and is refused when its path starts on an OpContinue byte.
        for (uint32_t b = pos; b < next; ++b) info_[b] = ByteInfo::OpContinue;
        PENNON_TRY_VOID(ops);
        info_[pos] = ByteInfo::OpStart;
        first_[pos] = ops->first;
        if (!targets.empty()) target_offset_[pos] = targets[0].first;
        if (ops->second) {
            // Instructions that give two ops have at least one operand byte, so pos + 1 belongs to
            // this instruction. The distinct state stops a branch from entering between the two
            // ops, where the value made by the first would be missing.
            info_[pos + 1] = ByteInfo::OpStartNonJumpable;
            second_[pos + 1] = *ops->second;
            target_offset_[pos + 1] = targets.empty() ? -1 : targets[0].first;
        }
        if (is_terminal(in.kind)) return {};
        pos = next;
    }
}

// Builds the class of the scope object for a catch block: sealed, final, with one slot for the
// caught variable. An empty target means an untyped catch, which gives a slot of any type.
Result<Class> catch_scope_class(Context& cx, TranslationUnit u, uint32_t var_index, Class target,
                                const SystemClasses& classes) {
    auto m = PENNON_TRY(pool_maybe_uninitialized_multiname(cx, u, var_index));
    const Multiname& n = *m;
    // The variable needs a fixed name with at least one namespace, since a slot cannot be named at
    // run time. Only the first namespace of a set is used.
    if ((n.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME | MultinameFlags::ATTRIBUTE)) ||
        !n.name || n.ns.size() == 0)
        return fail(verify_error(1107));
    const QName name{n.ns.at(0), n.name};
    Trait slot;
    slot.kind = Trait::Kind::Slot;
    slot.id = 0;
    slot.name = name;
    slot.type = target ? PropertyClass::of_class(target) : PropertyClass::any();
    // The slot starts with the default value of its declared type: undefined if untyped, 0 for int
    // and uint, NaN for Number, false for Boolean and null for the rest.
    if (!target) slot.default_value = Value::undefined();
    else if (target == classes.int_ || target == classes.uint_) slot.default_value = Value::integer(0);
    else if (target == classes.number) slot.default_value = Value::number(std::numeric_limits<double>::quiet_NaN());
    else if (target == classes.boolean) slot.default_value = Value::boolean(false);
    else slot.default_value = Value::null();
    ClassData d;
    d.name = name;
    d.attributes = ClassAttributes::SEALED | ClassAttributes::FINAL;
    const Class c = Class::make(cx.mc(), std::move(d));
    // The slot must be in place before the vtable is built from the class.
    set_traits(cx.mc(), c, {std::move(slot)});
    auto ifaces = gather_interfaces(cx, c);
    if (!ifaces) return fail(verify_error(1107));
    if (!init_vtable_with_interfaces(cx, c, std::move(*ifaces))) return fail(verify_error(1107));
    return c;
}

// Converts the exception table to op indexes, so op_index_ and out.code must be complete
// beforehand. Types and variable names are resolved for each entry, so an unknown class fails the
// method even if its range is never used.
Result<void> Decoder::build_exceptions(VerifiedInfo& out) {
    const int64_t len = static_cast<int64_t>(code_.size());
    // Rounds a byte offset up to the next decoded op, skipping operand bytes and unreachable code.
    // The scan fails once it passes offset len - 2: in 10 bytes of code, 8 is the last offset
    // tried.
    const auto first_op_from = [&](uint32_t start) -> Result<uint32_t> {
        for (int64_t o = start;; ++o) {
            if (o > len - 2) return fail(verify_error(1054));
            if (op_index_[o] != UINT32_MAX) return op_index_[o];
        }
    };
    for (size_t i = 0; i < body_.exceptions.size(); ++i) {
        const abc::Exception& e = body_.exceptions[i];
        Exception x;
        if (e.type_name.value != 0) {
            auto c = PENNON_TRY(lookup_class(e.type_name.value));
            x.target_class = c;
        }
        if (e.variable_name.value != 0) {
            auto c =
                PENNON_TRY(catch_scope_class(cx_, method_->unit, e.variable_name.value, x.target_class, env_.classes));
            x.catch_class = c;
        }
        if (used_exceptions_[i]) {
            auto from = PENNON_TRY(first_op_from(e.from_offset));
            auto to = PENNON_TRY(first_op_from(e.to_offset));
            if (to < from) return fail(verify_error(1054));
            // Unlike the range bounds, the handler target is not rounded. It must be exactly the
            // offset of a decoded op and must not lie before the end of the range.
            if (e.target_offset < e.to_offset || e.target_offset >= code_.size() ||
                op_index_[e.target_offset] == UINT32_MAX || op_index_[e.target_offset] >= out.code.size())
                return fail(verify_error(1054));
            x.from = from;
            x.to = to;
            x.target = op_index_[e.target_offset];
        }
        out.exceptions.push_back(std::move(x));
    }
    return {};
}

// Meant to be called once for each Decoder, since the byte states and queued targets are not
// reset. The order matters: frame checks, activation class, return type, decoding, packing,
// exceptions, and target rewriting last.
Result<VerifiedInfo> Decoder::run() {
    const uint32_t params = static_cast<uint32_t>(am_.params.size());
    if (params >= body_.num_locals) return fail(verify_error(1107));
    // The receiver and the parameters need a register each, and one more holds the arguments
    // object or the rest array. With 2 parameters and a rest array, need is 4: 3 locals fail here,
    // while 2 locals already fail the test above.
    const uint64_t need = uint64_t{params} + 1 + ((am_.flags & (kNeedArguments | kNeedRest)) ? 1 : 0);
    if (body_.num_locals < need) return fail(verify_error(1025, {dec(params + 1)}));
    if (code_.empty()) return fail(verify_error(1043, {"0"}));

    // Done before decoding because NewActivation embeds this class in its op. Its slots come from
    // the traits of the body, not of the method.
    if (am_.flags & kNeedActivation) {
        auto name = PENNON_TRY(pool_string(cx_, method_->unit, am_.name.value));
        ClassData d;
        d.name = QName{Namespace::make_public(cx_.mc(), cx_.strings.common().empty(), ApiVersion::AllVersions),
                       name.as_string()};
        d.attributes = ClassAttributes::SEALED | ClassAttributes::FINAL;
        d.file_bytes = method_->unit->least_bytes;
        const Class c = Class::make(cx_.mc(), std::move(d));
        std::vector<Trait> traits;
        for (const abc::Trait& t : body_.traits) {
            auto tr = PENNON_TRY(trait_from_abc(cx_, method_->unit, t));
            traits.push_back(std::move(tr));
        }
        set_traits(cx_.mc(), c, std::move(traits));
        auto ifaces = PENNON_TRY(gather_interfaces(cx_, c));
        if (!init_vtable_with_interfaces(cx_, c, std::move(ifaces))) return fail(verify_error(1107));
        pass_.activation_class = c;
    }
    // The return class is read on the next line, so the signature has to be resolved first.
    PENNON_TRY_VOID(resolve_info(cx_, method_));
    return_class_ = method_->return_class;

    used_exceptions_.assign(body_.exceptions.size(), false);
    // Queued directly, so offset 0 is not in seen_. A backward branch to the start must therefore
    // still find a Label there, unless something has targeted it before.
    worklist_.push_back(0);
    while (!worklist_.empty()) {
        const uint32_t start = worklist_.back();
        worklist_.pop_back();
        PENNON_TRY_VOID(decode_path(start));
    }

    VerifiedInfo out;
    op_index_.assign(code_.size(), UINT32_MAX);
    std::vector<int64_t> op_targets;
    // Packs the ops in byte order, and unreached bytes simply leave no op. If IfEq at byte 4
    // becomes ops 3 and 4, a branch to byte 4 maps to 3 and so runs the comparison too.
    for (size_t b = 0; b < code_.size(); ++b) {
        if (info_[b] == ByteInfo::OpStart || info_[b] == ByteInfo::OpStartNonJumpable) {
            op_index_[b] = static_cast<uint32_t>(out.code.size());
            out.code.push_back(info_[b] == ByteInfo::OpStart ? first_[b] : second_[b]);
            op_targets.push_back(target_offset_[b]);
        }
    }
    PENNON_TRY_VOID(build_exceptions(out));
    for (const Exception& x : out.exceptions) pass_.targets.insert(x.target);

    // The last check on targets: an offset without an op of its own is refused, so each branch
    // that leaves here points into the op list.
    const auto map = [&](int64_t offset) -> Result<uint32_t> {
        if (offset < 0 || offset >= static_cast<int64_t>(code_.size()) || op_index_[offset] == UINT32_MAX)
            return fail(verify_error(1021));
        return op_index_[offset];
    };
    for (size_t i = 0; i < out.code.size(); ++i) {
        Op& op = out.code[i];
        if (op.code == OpCode::IfTrue || op.code == OpCode::IfFalse || op.code == OpCode::Jump) {
            // For a split comparison the target was stored with both ops, but only the jump reads
            // it. The comparison is passed over by this loop.
            auto t = PENNON_TRY(map(op_targets[i]));
            op.b = t;
            pass_.targets.insert(t);
        } else if (op.code == OpCode::LookupSwitch) {
            // Rewrites the switch record in place, from byte offsets to op indexes. This must
            // happen just once for a record, as a second round would take the indexes for byte
            // offsets.
            const LookupSwitchData& sw = *op.ref<LookupSwitchData>();
            auto t = PENNON_TRY(map(static_cast<int64_t>(sw.default_target)));
            sw.default_target = t;
            pass_.targets.insert(t);
            for (uint64_t& c : sw.cases) {
                auto ct = PENNON_TRY(map(static_cast<int64_t>(c)));
                c = ct;
                pass_.targets.insert(ct);
            }
        }
    }
    return out;
}

}  // namespace

// Verifies one method and runs the passes over its ops. Any error up to type_aware_pass ends the
// work, and the passes after it return nothing to check.
Result<VerifiedInfo> verify_method(const VerifyEnv& env, Method method) {
    if (!method || !method->unit || !method->body || *method->body >= method->unit->abc->method_bodies.size() ||
        method->index >= method->unit->abc->methods.size())
        return fail(verify_error(1107));
    const abc::MethodBody& body = method->unit->abc->method_bodies[*method->body];
    const abc::Method& am = method->unit->abc->methods[method->index];
    // A frame that could never be had, or a scope span beyond any use, is
    // refused before anything is sized by it.
    if (uint64_t{body.max_stack} + body.num_locals > kMaxFrameValues) return fail(verify_error(1107));
    // The subtraction is unsigned. An initial depth above the maximum wraps, for example 1 - 2
    // gives 4294967295, and is then measured against the limit below.
    const uint32_t scope_span = body.max_scope_depth - body.init_scope_depth;
    if (scope_span > kMaxScopeSpan) return fail(verify_error(1107));

    // The decoder adds the activation class and the branch targets to this record, so it must have
    // run before type_aware_pass reads it.
    PassInput pass{env, method, 0, 0, 0, {}, false, {}};
    pass.local_count = body.num_locals;
    pass.max_stack = body.max_stack;
    pass.scope_limit = scope_span;
    Decoder decoder(env, method, am, body, pass);
    auto out = decoder.run();
    if (!out) return out;

    // Register 0 holds the receiver on entry. Whether the body ever writes to it is gathered from
    // the plain ops, before any later pass rewrites them.
    for (const Op& op : out->code) {
        switch (op.code) {
            case OpCode::SetLocal:
            case OpCode::Kill:
            case OpCode::IncLocal:
            case OpCode::IncLocalI:
            case OpCode::DecLocal:
            case OpCode::DecLocalI: pass.register0_written |= op.a == 0; break;
            // HasNext2 writes two registers, so either one being 0 counts.
            case OpCode::HasNext2: pass.register0_written |= op.a == 0 || op.b_lo() == 0; break;
            default: break;
        }
    }
    simplify_branches_to_next(out->code);
    PENNON_TRY_VOID(type_aware_pass(pass, out->code, out->exceptions));
    // Collected afresh from the ops as they stand after type_aware_pass. The passes below share
    // this set, so a new pass that inserts or erases ops must not go between them without
    // collecting it again.
    const auto targets = branch_targets(out->code, out->exceptions);
    remove_scope_pushes(out->code);
    pair_peephole(out->code, targets);
    window_peephole(out->code, targets, env.optimize);
    // Fusing reads is optional and leaves the meaning of the method to the unfused ops when
    // optimisation is off. window_peephole gets the same flag and runs in both cases.
    if (env.optimize) {
        fuse_local_reads(out->code, targets, out->exceptions);
        fuse_global_slot_reads(out->code, targets, out->exceptions);
    }
    remove_dead_after_jumps(out->code, targets);
    // Comes last because taking ops out shifts the indexes. The exception list is passed along as
    // its ranges and targets are op indexes too, while the targets set is no longer needed.
    remove_nops(out->code, out->exceptions);
    return out;
}

}  // namespace pennon_core::avm2::verify
