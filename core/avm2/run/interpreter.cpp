// The loop over a method's verified ops. Locals, stack and branch ops run
// here with inline fast paths; every other op runs out of line (ops.hpp).
// Errors go to the method's handlers, then to those of each caller this
// loop runs, then out to the caller of the loop.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/avm2/coerce.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/number_modulo.hpp"
#include "core/avm2/run/ops.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2 {

using verify::CompareKind;
using verify::Op;
using verify::OpCode;

namespace {

bool truthy(Value v) noexcept {
    switch (v.kind()) {
        case Value::Kind::Bool: return v.as_bool();
        case Value::Kind::Integer: return v.as_integer() != 0;
        default: return coerce_to_boolean(v);
    }
}

// ToInt32, with the common in-range case inline.
[[gnu::always_inline]] inline int32_t to_int32(double d) noexcept {
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    return f64_to_i32(d);
}

// Whether coercion to the class leaves the value as it is, for the kinds
// the check can answer without the class hierarchy.
[[gnu::always_inline]] inline bool already_of_type(const Value& v, const ClassData* c) noexcept {
    if (!c->builtin_type) return false;
    switch (*c->builtin_type) {
        case BuiltinType::Int: return v.kind() == Value::Kind::Integer;
        case BuiltinType::Number: return v.kind() == Value::Kind::Number;
        case BuiltinType::Boolean: return v.kind() == Value::Kind::Bool;
        default: return false;
    }
}

// A Number whose value an int holds exactly (not -0) becomes an Integer.
Value normalised(double d) noexcept {
    if (d >= -2147483648.0 && d <= 2147483647.0) {
        const auto i = static_cast<int32_t>(d);
        if (static_cast<double>(i) == d && !(i == 0 && std::signbit(d))) return Value::integer(i);
    }
    return Value::number(d);
}

// A bit op or shift of two ints: ints, but an unsigned shift's result
// from 2^31 up is a Number.
[[gnu::always_inline]] inline Value int_bit_op(OpCode code, int32_t x, uint32_t y) noexcept {
    switch (code) {
        case OpCode::BitAnd: return Value::integer(x & static_cast<int32_t>(y));
        case OpCode::BitOr: return Value::integer(x | static_cast<int32_t>(y));
        case OpCode::BitXor: return Value::integer(x ^ static_cast<int32_t>(y));
        case OpCode::LShift: return Value::integer(static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)));
        case OpCode::RShift: return Value::integer(x >> (y & 31));
        default: {
            const uint32_t u = static_cast<uint32_t>(x) >> (y & 31);
            return u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
        }
    }
}

// A call to a bytecode method that runs in the caller's loop: the callee's
// activation and where the caller goes on.
struct InlineCall : Activation {
    const verify::VerifiedInfo* info;  // the callee's ops
    Activation* caller;
    const Op* caller_ip;  // the call op
    Value* caller_sp;     // the operand stack without the call's receiver and arguments
    Value* caller_regs;   // kept here, so that the return loads it without going through the caller
    // The method and the machine's run whose fields the record holds (see
    // InlineCalls).
    const BoundMethod* bound;
    uint64_t run;
};
static_assert(std::is_trivially_destructible_v<InlineCall>);

// The record of the running activation, when the loop made that call.
InlineCall& record_of(Activation* a) noexcept { return *static_cast<InlineCall*>(a); }

// The records of the calls running in loops, one stack per thread: a loop
// entered again by a nested call puts its records after those of the loops
// it runs inside. Records sit in chunks, so a record stays in place while
// others come and go, and a call allocates only when the stack passes into
// a chunk it does not hold.
//
// A record left behind keeps the fields that a call of the same method
// writes alike (the machine, the scopes, the method, the super class, the
// frame's shape), so that the next call at its place writes only what
// differs. They hold for the machine's run that wrote them (a collection
// inside the run gives it a new number), and run numbers are unique in the
// process.
class InlineCalls {
public:
    // A chunk's bytes stay 28 KiB as records change size: the first chunk
    // shifts every later allocation, and the loops over Vectors measured
    // slower with some of those shifts.
    static constexpr size_t kChunkBytes = 28 * 1024;
    static constexpr size_t kChunk = kChunkBytes / sizeof(InlineCall);

    // Room for a record, to be made by the caller.
    [[gnu::always_inline]] InlineCall* push() {
        if (top_ == end_) [[unlikely]]
            next_chunk();
        return top_++;
    }
    // Gives back the last record. An empty chunk means the record sits in
    // the one before: chunks are separate blocks in no order, so comparing
    // the record's address with this chunk's says nothing.
    [[gnu::always_inline]] void pop(InlineCall* r) noexcept {
        if (top_ == begin_) [[unlikely]]
            previous_chunk();
        top_ = r;
    }

    // Each record in use, oldest first.
    template <class F>
    void for_each_live(F&& f) const {
        if (index_ == static_cast<size_t>(-1)) return;
        for (size_t i = 0; i < index_; ++i) {
            const auto* first = reinterpret_cast<const InlineCall*>(chunks_[i]->bytes);
            for (size_t k = 0; k < kChunk; ++k) f(first[k]);
        }
        for (const InlineCall* r = begin_; r != top_; ++r) f(*r);
    }

private:
    struct Chunk {
        alignas(InlineCall) unsigned char bytes[kChunkBytes];
    };
    void next_chunk() {
        if (++index_ == chunks_.size()) chunks_.push_back(std::make_unique<Chunk>());
        set_chunk();
    }
    // Chunks past the one just left go back, so a deep recursion does not
    // keep its records' room for the thread's life.
    void previous_chunk() noexcept {
        --index_;
        if (chunks_.size() > index_ + 2) chunks_.resize(index_ + 2);
        set_chunk();
    }
    void set_chunk() noexcept {
        begin_ = top_ = reinterpret_cast<InlineCall*>(chunks_[index_]->bytes);
        end_ = begin_ + kChunk;
    }
    std::vector<std::unique_ptr<Chunk>> chunks_;
    size_t index_ = static_cast<size_t>(-1);
    InlineCall* begin_ = nullptr;
    InlineCall* top_ = nullptr;
    InlineCall* end_ = nullptr;
};

InlineCalls& inline_calls() {
    thread_local InlineCalls frames;
    return frames;
}

// What the end of a call undoes: its scopes, its frame and its call stack entry.
[[gnu::always_inline]] inline void leave_inline_call(Avm2& m, const InlineCall& c) {
    m.calls.pop_pushed();
    if (c.info->pushes_scopes && m.scopes.size() > c.scope_depth) m.scopes.resize(c.scope_depth);
    m.stack.release(c.frame);
}

// Writes a record whole for calls of `b` in this run; the fields each call
// writes are left for it. Out of line: it runs only when a record's place
// first serves a method in a run.
[[gnu::noinline]] void write_inline_call(InlineCall* c, Avm2& m, const BoundMethod& b,
                                         const verify::VerifiedInfo* info) {
    new (c) InlineCall{Activation{m, *b.scope, b.method, FrameWindow{0, info->frame_slots}, nullptr, info->local_count,
                                  b.super_object, 0, info->initializer, info->code.data()},
                       info,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       &b,
                       m.call_sites.run};
}

// A call of the verified bytecode method `b` (receiver and arguments from
// `args - 1`) made to run in the caller's loop: its record pushed, its
// frame written and its entry counted. Null when the full call must run it:
// arguments to convert, a frame past the fast placement, or an entry at
// which the time limit reads the clock.
[[gnu::always_inline]] inline InlineCall* enter_inline_call(Avm2& m, InlineCalls& frames, const BoundMethod& b,
                                                            const verify::VerifiedInfo* info, Activation* caller,
                                                            const Op* ip, Value* args) {
    const uint32_t argc = ip->a;
    FrameWindow frame;
    Value* const regs = m.stack.place_frame_unwritten(info->frame_slots, frame);
    if (!regs) [[unlikely]]
        return nullptr;
    if (!copy_exact_arguments(*info, FunctionArgs(args, argc), regs + 1) || !m.count_check_fast()) [[unlikely]] {
        m.stack.release(frame);
        return nullptr;
    }
    // The receiver, the arguments, then the other locals undefined.
    regs[0] = args[-1];
    for (uint32_t i = argc + 1; i < info->local_count; ++i) regs[i] = Value::undefined();
    InlineCall* const c = frames.push();
    // Records in new chunks are zero: of no method and no run.
    if (c->bound != &b || c->run != m.call_sites.run) [[unlikely]]
        write_inline_call(c, m, b, info);
    c->frame.first = frame.first;  // the count is the method's, written with the record
    c->regs = regs;
    c->scope_depth = static_cast<uint32_t>(m.scopes.size());
    c->caller = caller;
    c->caller_ip = ip;
    c->caller_sp = args - 1;
    c->caller_regs = caller->regs;
    m.calls.push(b.method);
    return c;
}

}  // namespace

void trace_loop_calls(const Avm2& m, pennon_gc::Tracer& t) {
    inline_calls().for_each_live([&](const InlineCall& c) {
        if (&c.m == &m) trace_activation(c, t);
    });
}

// GCC gives the loop's busiest variables memory slots in a function this
// large unless it is told which registers to keep them in.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PENNON_HOT(decl, reg) register decl asm(reg)
#else
#define PENNON_HOT(decl, reg) decl
#endif

Result<Value> run_actions(Activation& entry, const verify::VerifiedInfo& entry_info) {
    struct Running {
        Avm2& m;
        RunningLoop loop;
        Running(Avm2& machine, const Activation& a) : m(machine), loop{&a, machine.running, a.collectable} {
            m.running = &loop;
        }
        ~Running() { m.running = loop.outer; }
    } running{entry.m, entry};
    PENNON_TRY_VOID(entry.m.loop_check());
    // The running activation: the entry's, or that of a call the loop made
    // (calls of bytecode methods run in this loop: see CallMethod).
    Activation* cur = &entry;
    // The running method's ops are cur->code, read where a branch needs
    // them: kept in the loop, they would be saved and restored by each call.
    entry.code = entry_info.code.data();
    PENNON_HOT(Value * regs, "r14") = entry.regs;
    PENNON_HOT(Value * sp, "r12") = regs + entry.register_count;
    PENNON_HOT(const Op* ip, "rbx") = entry.code;
    std::optional<Error> err;
    Value result;
    InlineCalls& frames = inline_calls();

    // Each handler jumps to the next op's handler itself: one indirect
    // branch per handler predicts far better than the switch's shared one.
    static constexpr const void* kHandlers[] = {
#define PENNON_VERIFY_X(name, ref) &&L_##name,
        PENNON_VERIFY_OPS(PENNON_VERIFY_X)
#undef PENNON_VERIFY_X
    };

#define PENNON_CHECK(expr)                          \
    do {                                            \
        auto&& check_ = (expr);                     \
        if (!check_) [[unlikely]] {                 \
            err.emplace(std::move(check_.error())); \
            goto on_error;                          \
        }                                           \
    } while (0)
// Out-of-line ops move a copy of `sp`, so the loop's own stays in a register.
#define PENNON_OUT(expr)                            \
    do {                                            \
        Value* tsp = sp;                            \
        auto&& check_ = (expr);                     \
        sp = tsp;                                   \
        if (!check_) [[unlikely]] {                 \
            err.emplace(std::move(check_.error())); \
            goto on_error;                          \
        }                                           \
    } while (0)
#define PENNON_CASE(name) \
    case OpCode::name:    \
        L_##name
#define PENNON_NEXT                        \
    do {                                   \
        ++ip;                              \
        goto* kHandlers[size_t(ip->code)]; \
    } while (0)
#define PENNON_BRANCH(target)                                     \
    do {                                                          \
        const Op* t_ = cur->code + static_cast<uint32_t>(target); \
        if (t_ <= ip) PENNON_CHECK(cur->m.loop_check());          \
        ip = t_;                                                  \
        goto* kHandlers[size_t(ip->code)];                        \
    } while (0)

// Pushes an int local plus or minus a constant, and goes on: inline for an
// int (adding `addend`, the constant or its negation, as the int sum wraps
// alike), else through the arithmetic of the unfused pair.
#define PENNON_PUSH_LOCAL_ADD_INT(v, addend, k, subtract)                         \
    do {                                                                          \
        if ((v).kind() == Value::Kind::Integer) {                                 \
            const uint32_t x_ = static_cast<uint32_t>((v).as_integer());          \
            *sp++ = Value::integer(static_cast<int32_t>(x_ + (addend)));          \
            PENNON_NEXT;                                                          \
        }                                                                         \
        sp[0] = (v);                                                              \
        sp[1] = Value::integer(static_cast<int32_t>(k));                          \
        sp += 2;                                                                  \
        const Op pair_ = Op::make((subtract) ? OpCode::SubtractI : OpCode::AddI); \
        PENNON_OUT(ops::arith(*cur, tsp, pair_));                                 \
        PENNON_NEXT;                                                              \
    } while (0)

// Ends the running call made in the loop: back to its caller at the call
// op, with the caller's operand stack as the call left it in `record_sp`.
#define PENNON_BACK_TO_CALLER()                 \
    InlineCall& record_ = record_of(cur);       \
    leave_inline_call(entry.m, record_);        \
    cur = record_.caller;                       \
    ip = record_.caller_ip;                     \
    regs = record_.caller_regs;                 \
    Value* const record_sp = record_.caller_sp; \
    frames.pop(&record_)

    for (;;) {
    next_op : {
        switch (ip->code) {
            // clang-format off
            PENNON_CASE(Nop):
            PENNON_CASE(Bkpt):
            PENNON_CASE(BkptLine):
            PENNON_CASE(CoerceA):
            PENNON_CASE(Debug):
            PENNON_CASE(DebugFile):
            PENNON_CASE(DebugLine):
            PENNON_CASE(Timestamp): PENNON_NEXT;

            PENNON_CASE(Dup):
                *sp = sp[-1];
                ++sp;
                PENNON_NEXT;
            PENNON_CASE(Pop): --sp; PENNON_NEXT;
            PENNON_CASE(Swap): std::swap(sp[-1], sp[-2]); PENNON_NEXT;
            PENNON_CASE(GetLocal): *sp++ = regs[ip->a]; PENNON_NEXT;
            PENNON_CASE(GetLocalPair):
                sp[0] = regs[ip->a];
                sp[1] = regs[ip->b_lo()];
                sp += 2;
                PENNON_NEXT;
            PENNON_CASE(SetLocal): regs[ip->a] = *--sp; PENNON_NEXT;
            PENNON_CASE(StoreLocal): regs[ip->a] = sp[-1]; PENNON_NEXT;
            PENNON_CASE(Kill): regs[ip->a] = Value::undefined(); PENNON_NEXT;
            PENNON_CASE(IncLocalI):
            PENNON_CASE(DecLocalI): {
                const Value v = regs[ip->a];
                int32_t i;
                if (v.kind() == Value::Kind::Integer) {
                    i = v.as_integer();
                } else {
                    auto n = to_number_full(cur->m, v);
                    PENNON_CHECK(n);
                    i = f64_to_i32(*n);
                }
                const uint32_t u = static_cast<uint32_t>(i) + (ip->code == OpCode::IncLocalI ? 1u : ~0u);
                regs[ip->a] = Value::integer(static_cast<int32_t>(u));
                PENNON_NEXT;
            }
            PENNON_CASE(IncLocal):
            PENNON_CASE(DecLocal): {
                auto n = to_number_full(cur->m, regs[ip->a]);
                PENNON_CHECK(n);
                regs[ip->a] = Value::number(*n + (ip->code == OpCode::IncLocal ? 1.0 : -1.0));
                PENNON_NEXT;
            }

            PENNON_CASE(PushInt): *sp++ = Value::integer(ip->i32()); PENNON_NEXT;
            PENNON_CASE(PushUint):
                *sp++ = ip->a < 0x8000'0000u ? Value::integer(static_cast<int32_t>(ip->a)) : Value::number(ip->a);
                PENNON_NEXT;
            PENNON_CASE(PushDouble): *sp++ = Value::number(ip->f64()); PENNON_NEXT;
            PENNON_CASE(PushString):
                *sp++ = Value::string(AvmString(pennon_gc::Gc<pennon_common::avm_string::AvmStringRepr>::from_ptr(
                    ip->ref<pennon_common::avm_string::AvmStringRepr>())));
                PENNON_NEXT;
            PENNON_CASE(PushTrue): *sp++ = Value::boolean(true); PENNON_NEXT;
            PENNON_CASE(PushFalse): *sp++ = Value::boolean(false); PENNON_NEXT;
            PENNON_CASE(PushNull): *sp++ = Value::null(); PENNON_NEXT;
            PENNON_CASE(PushUndefined): *sp++ = Value::undefined(); PENNON_NEXT;

            PENNON_CASE(Add): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    int32_t r;
                    if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &r)) {
                        sp[-2] = Value::integer(r);
                    } else {
                        sp[-2] = Value::number(double(a.as_integer()) + double(b.as_integer()));
                    }
                    --sp;
                    PENNON_NEXT;
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(a.numeric() + b.numeric());
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::add(*cur, tsp));
                PENNON_NEXT;
            }
            PENNON_CASE(Subtract): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    int32_t r;
                    if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &r)) {
                        sp[-2] = Value::integer(r);
                    } else {
                        sp[-2] = Value::number(double(a.as_integer()) - double(b.as_integer()));
                    }
                    --sp;
                    PENNON_NEXT;
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(a.numeric() - b.numeric());
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(AddI):
            PENNON_CASE(SubtractI):
            PENNON_CASE(MultiplyI): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    const uint32_t x = static_cast<uint32_t>(a.as_integer()), y = static_cast<uint32_t>(b.as_integer());
                    const uint32_t r = ip->code == OpCode::AddI ? x + y : ip->code == OpCode::SubtractI ? x - y : x * y;
                    sp[-2] = Value::integer(static_cast<int32_t>(r));
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(AddIntI): {
                const uint32_t k = ip->a;
                if (sp[-1].kind() == Value::Kind::Integer) {
                    const uint32_t x = static_cast<uint32_t>(sp[-1].as_integer());
                    sp[-1] = Value::integer(static_cast<int32_t>(ip->f0 ? x - k : x + k));
                    PENNON_NEXT;
                }
                *sp++ = Value::integer(static_cast<int32_t>(k));
                const Op pair = Op::make(ip->f0 ? OpCode::SubtractI : OpCode::AddI);
                PENNON_OUT(ops::arith(*cur, tsp, pair));
                PENNON_NEXT;
            }
            PENNON_CASE(LocalAddIntI): {
                const uint32_t k = ip->b_lo();
                const Value& v = regs[ip->a];
                PENNON_PUSH_LOCAL_ADD_INT(v, ip->b_hi(), k, ip->f0);
            }
            PENNON_CASE(Multiply): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    // An int product unless it overflows or is a negative zero.
                    int32_t r;
                    if (!__builtin_mul_overflow(a.as_integer(), b.as_integer(), &r) &&
                        !(r == 0 && (a.as_integer() < 0 || b.as_integer() < 0))) {
                        sp[-2] = Value::integer(r);
                        --sp;
                        PENNON_NEXT;
                    }
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(a.numeric() * b.numeric());
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(Divide): {
                const Value a = sp[-2], b = sp[-1];
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = normalised(a.numeric() / b.numeric());
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(Modulo): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer && b.as_integer() != 0) {
                    // What fmod gives for two ints, without it: the dividend's
                    // sign, a zero from a negative dividend negative.
                    const int32_t x = a.as_integer(), y = b.as_integer();
                    const int32_t r = y == -1 ? 0 : x % y;
                    sp[-2] = Value::number(r == 0 && x < 0 ? -0.0 : static_cast<double>(r));
                    --sp;
                    PENNON_NEXT;
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(number_modulo(a.numeric(), b.numeric()));
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(ModuloIntI): {
                const int32_t k = ip->i32();
                const Value x = sp[-1];
                if (x.kind() == Value::Kind::Integer && k != 0) {
                    // The dividend's sign on the magnitudes' remainder; ToInt32
                    // makes a negative zero 0.
                    const int32_t v = x.as_integer();
                    const uint32_t r = verify::remainder_by_magic(verify::int_magnitude(v), ip->b,
                                                                  verify::int_magnitude(k));
                    sp[-1] = Value::integer(v < 0 ? -static_cast<int32_t>(r) : static_cast<int32_t>(r));
                    PENNON_NEXT;
                }
                if (x.is_numeric()) {
                    sp[-1] = Value::integer(to_int32(number_modulo(x.numeric(), static_cast<double>(k))));
                    PENNON_NEXT;
                }
                *sp++ = Value::integer(k);
                PENNON_OUT(ops::arith(*cur, tsp, Op::make(OpCode::Modulo)));
                PENNON_OUT(ops::convert(*cur, tsp, Op::make(OpCode::CoerceI)));
                PENNON_NEXT;
            }
            PENNON_CASE(MultiplyByInt):
            PENNON_CASE(MultiplyByDouble): PENNON_OUT(ops::arith(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(BitOpInt): {
                // The constant operand inline; other left operands take the
                // plain op's path with the constant pushed.
                const auto bit_op = static_cast<OpCode>(ip->f0);
                if (sp[-1].kind() == Value::Kind::Integer) {
                    sp[-1] = int_bit_op(bit_op, sp[-1].as_integer(), ip->a);
                    PENNON_NEXT;
                }
                *sp++ = Value::integer(static_cast<int32_t>(ip->a));
                PENNON_OUT(ops::arith(*cur, tsp, Op::make(bit_op)));
                PENNON_NEXT;
            }
            PENNON_CASE(BitAnd):
            PENNON_CASE(BitOr):
            PENNON_CASE(BitXor):
            PENNON_CASE(LShift):
            PENNON_CASE(RShift):
            PENNON_CASE(URShift): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    sp[-2] = int_bit_op(ip->code, a.as_integer(), static_cast<uint32_t>(b.as_integer()));
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::arith(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(IncrementI):
            PENNON_CASE(DecrementI):
                if (sp[-1].kind() == Value::Kind::Integer) {
                    const uint32_t u =
                        static_cast<uint32_t>(sp[-1].as_integer()) + (ip->code == OpCode::IncrementI ? 1u : ~0u);
                    sp[-1] = Value::integer(static_cast<int32_t>(u));
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::unary(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(Increment):
            PENNON_CASE(Decrement):
                if (sp[-1].is_numeric()) {
                    sp[-1] = normalised(sp[-1].numeric() + (ip->code == OpCode::Increment ? 1.0 : -1.0));
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::unary(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(Negate):
            PENNON_CASE(NegateI):
            PENNON_CASE(BitNot):
            PENNON_CASE(Sxi1):
            PENNON_CASE(Sxi8):
            PENNON_CASE(Sxi16): PENNON_OUT(ops::unary(*cur, tsp, *ip)); PENNON_NEXT;

            PENNON_CASE(CoerceB): sp[-1] = Value::boolean(truthy(sp[-1])); PENNON_NEXT;
            PENNON_CASE(Not): sp[-1] = Value::boolean(!truthy(sp[-1])); PENNON_NEXT;
            PENNON_CASE(CoerceI):
                if (sp[-1].kind() == Value::Kind::Integer) PENNON_NEXT;
                if (sp[-1].kind() == Value::Kind::Number) {
                    sp[-1] = Value::integer(to_int32(sp[-1].as_number()));
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::convert(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(CoerceISwapPop):
                if (sp[-1].is_numeric()) {
                    sp[-2] = sp[-1].kind() == Value::Kind::Integer ? sp[-1]
                                                                   : Value::integer(to_int32(sp[-1].as_number()));
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::convert(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(CoerceDSwapPop):
                if (sp[-1].is_numeric()) {
                    sp[-2] = Value::number(sp[-1].numeric());
                    --sp;
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::convert(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(CoerceD):
                if (sp[-1].kind() == Value::Kind::Number) PENNON_NEXT;
                if (sp[-1].kind() == Value::Kind::Integer) {
                    sp[-1] = Value::number(sp[-1].as_integer());
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::convert(*cur, tsp, *ip));
                PENNON_NEXT;
            PENNON_CASE(Coerce): {
                // An instance of the class itself passes unchanged.
                const Value& v = sp[-1];
                if (v.is_object() && v.as_object().ptr->instance_class.get() == ip->ref<ClassData>()) PENNON_NEXT;
                PENNON_OUT(ops::convert(*cur, tsp, *ip));
                PENNON_NEXT;
            }
            PENNON_CASE(CoerceU):
            PENNON_CASE(CoerceS):
            PENNON_CASE(CoerceO):
            PENNON_CASE(ConvertO):
            PENNON_CASE(ConvertS):
            PENNON_CASE(CoerceSwapPop):
            PENNON_CASE(CoerceBSwapPop):
            PENNON_CASE(CoerceUSwapPop):
            PENNON_CASE(ConvertSSwapPop): PENNON_OUT(ops::convert(*cur, tsp, *ip)); PENNON_NEXT;

            PENNON_CASE(Equals):
            PENNON_CASE(StrictEquals):
            PENNON_CASE(LessThan):
            PENNON_CASE(LessEquals):
            PENNON_CASE(GreaterThan):
            PENNON_CASE(GreaterEquals): {
                static constexpr CompareKind kinds[] = {CompareKind::Equals,      CompareKind::StrictEquals,
                                                        CompareKind::LessThan,    CompareKind::LessEquals,
                                                        CompareKind::GreaterThan, CompareKind::GreaterEquals};
                const int k = ip->code == OpCode::Equals         ? 0
                              : ip->code == OpCode::StrictEquals ? 1
                              : ip->code == OpCode::LessThan     ? 2
                              : ip->code == OpCode::LessEquals   ? 3
                              : ip->code == OpCode::GreaterThan  ? 4
                                                                : 5;
                auto r = ops::compare(*cur, kinds[k], sp[-2], sp[-1]);
                PENNON_CHECK(r);
                sp[-2] = Value::boolean(*r);
                --sp;
                PENNON_NEXT;
            }
            PENNON_CASE(CompareNumbers): {
                auto r = ops::compare_numbers(*cur, static_cast<CompareKind>(ip->f0), ip->f1, sp[-2], sp[-1]);
                PENNON_CHECK(r);
                sp[-2] = Value::boolean(*r);
                --sp;
                PENNON_NEXT;
            }
            PENNON_CASE(CompareLocalInt): {
                auto r = ops::compare_numbers(*cur, static_cast<CompareKind>(ip->f0), ip->f1, regs[ip->a],
                                              Value::integer(static_cast<int32_t>(ip->b_lo())));
                PENNON_CHECK(r);
                *sp++ = Value::boolean(*r);
                PENNON_NEXT;
            }
            PENNON_CASE(TypeOf): sp[-1] = ops::type_of(*cur, sp[-1]); PENNON_NEXT;

            PENNON_CASE(Jump): PENNON_BRANCH(ip->b);
            PENNON_CASE(PopJump): --sp; PENNON_BRANCH(ip->b);
            PENNON_CASE(IfTrue):
                if (truthy(*--sp)) PENNON_BRANCH(ip->b);
                PENNON_NEXT;
            PENNON_CASE(IfFalse):
                if (!truthy(*--sp)) PENNON_BRANCH(ip->b);
                PENNON_NEXT;
            PENNON_CASE(IfOrPop):
                if (truthy(sp[-1]) == (ip->f2 != 0)) {
                    ip = cur->code + static_cast<uint32_t>(ip->b);
                    goto next_op;
                }
                --sp;
                PENNON_NEXT;
            PENNON_CASE(IfCompare): {
                sp -= 2;
                auto r = ops::compare_numbers(*cur, static_cast<CompareKind>(ip->f0), ip->f1, sp[0], sp[1]);
                PENNON_CHECK(r);
                if (*r == (ip->f2 != 0)) PENNON_BRANCH(ip->b);
                PENNON_NEXT;
            }
            PENNON_CASE(IfCompareLocalInt): {
                if (const Value& v = regs[ip->a]; v.kind() == Value::Kind::Integer) {
                    const int32_t l = v.as_integer(), k = static_cast<int32_t>(ip->b_lo());
                    // f1 has a bit for each outcome that jumps: below, equal, above.
                    const unsigned outcome = 1u + (l > k) - (l < k);
                    if ((ip->f1 >> outcome) & 1u) PENNON_BRANCH(ip->b_hi());
                    PENNON_NEXT;
                }
                auto r = ops::compare_numbers(*cur, static_cast<CompareKind>(ip->f0), true, regs[ip->a],
                                              Value::integer(static_cast<int32_t>(ip->b_lo())));
                PENNON_CHECK(r);
                if (*r == (ip->f2 != 0)) PENNON_BRANCH(ip->b_hi());
                PENNON_NEXT;
            }
            PENNON_CASE(IfCompareLocals): {
                auto r = ops::compare_numbers(*cur, static_cast<CompareKind>(ip->f0), ip->f1, regs[ip->a], regs[ip->b_lo()]);
                PENNON_CHECK(r);
                if (*r == (ip->f2 != 0)) PENNON_BRANCH(ip->b_hi());
                PENNON_NEXT;
            }
            PENNON_CASE(LookupSwitch): {
                const auto& sw = *ip->ref<verify::LookupSwitchData>();
                const Value v = *--sp;
                const int32_t i = v.kind() == Value::Kind::Integer  ? v.as_integer()
                                  : v.kind() == Value::Kind::Number ? f64_to_i32(v.as_number())
                                                                    : -1;
                const uint64_t target =
                    i < 0 || static_cast<size_t>(i) >= sw.cases.size() ? sw.default_target : sw.cases[i];
                PENNON_BRANCH(target);
            }

// Returns `v` coerced to the op's class, straight onto the caller's operand
// stack when the loop made the call.
#define PENNON_RETURN(v)                                                                \
    do {                                                                                \
        if (const ClassData* c = ip->ref<ClassData>(); c && !already_of_type(v, c)) {   \
            auto r = coerce_value_to_type(cur->m, v, Class::from_ptr(c));               \
            PENNON_CHECK(r);                                                            \
            result = *r;                                                                \
            goto on_return;                                                             \
        }                                                                               \
        if (cur == &entry) return word_copy(v);                                         \
        /* Into the call's receiver slot at once, so the value waits in no */          \
        /* spill slot; it stays below the operand stack if unused. */                  \
        *record_of(cur).caller_sp = word_copy(v);                                       \
        PENNON_BACK_TO_CALLER();                                                        \
        sp = record_sp;                                                                 \
        if (ip->f0) ++sp;                                                               \
        PENNON_NEXT;                                                                    \
    } while (0)
            PENNON_CASE(ReturnValue): {
                const Value& v = sp[-1];
                PENNON_RETURN(v);
            }
            PENNON_CASE(ReturnAddI): {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    const uint32_t x = static_cast<uint32_t>(a.as_integer()), y = static_cast<uint32_t>(b.as_integer());
                    sp[-2] = Value::integer(static_cast<int32_t>(x + y));
                    --sp;
                } else {
                    PENNON_OUT(ops::arith(*cur, tsp, Op::make(OpCode::AddI)));
                }
                const Value& v = sp[-1];
                PENNON_RETURN(v);
            }
            PENNON_CASE(ReturnLocal): {
                const Value& v = regs[ip->a];
                PENNON_RETURN(v);
            }
#undef PENNON_RETURN
            PENNON_CASE(ReturnVoid):
                result = ops::return_void_value(ip->ref<ClassData>());
                goto on_return;
            PENNON_CASE(Throw): {
                const Value v = *--sp;
                if (v.is_object() && v.as_object().kind == ObjectKind::ErrorObject) {
                    err.emplace(Error::from_error_object(v));
                } else {
                    // Other values keep the innermost 64 calls for their trace.
                    const auto calls = cur->m.calls.methods();
                    err.emplace(Error::from_thrown_value(v, calls.subspan(calls.size() > 64 ? calls.size() - 64 : 0)));
                }
                goto on_error;
            }

            PENNON_CASE(GetSlot): {
                const Value r = sp[-1];
                if (!r.is_object()) [[unlikely]] {
                    err.emplace(null_receiver_error(cur->m, r, nullptr));
                    goto on_error;
                }
                sp[-1] = r.as_object().ptr->slots[ip->b];
                PENNON_NEXT;
            }
            PENNON_CASE(GetLocalSlot): {
                const Value r = regs[ip->a];
                if (!r.is_object()) [[unlikely]] {
                    err.emplace(null_receiver_error(cur->m, r, nullptr));
                    goto on_error;
                }
                *sp++ = r.as_object().ptr->slots[ip->b];
                PENNON_NEXT;
            }
            PENNON_CASE(SetSlot):
            PENNON_CASE(SetSlotCoerceI):
            PENNON_CASE(SetSlotNoCoerce):
            PENNON_CASE(SetGlobalSlot): PENNON_OUT(ops::slot_op(*cur, tsp, *ip)); PENNON_NEXT;

            PENNON_CASE(GetScopeObject): *sp++ = cur->m.scopes[cur->scope_depth + ip->b].value; PENNON_NEXT;
            PENNON_CASE(GetOuterScope): *sp++ = (*cur->outer.scopes)[ip->b].value; PENNON_NEXT;
            PENNON_CASE(PushScope): PENNON_OUT(ops::push_scope(*cur, tsp, false)); PENNON_NEXT;
            PENNON_CASE(PushWith): PENNON_OUT(ops::push_scope(*cur, tsp, true)); PENNON_NEXT;
            PENNON_CASE(PopScope):
                if (cur->m.scopes.size() > cur->scope_depth) cur->m.scopes.pop_back();
                PENNON_NEXT;

            PENNON_CASE(GetProperty):
            PENNON_CASE(GetPropertyDynamic):
            PENNON_CASE(GetPropertyLate): PENNON_OUT(ops::get_property(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(SetProperty):
            PENNON_CASE(SetPropertyDynamic):
            PENNON_CASE(SetPropertyLate): PENNON_OUT(ops::set_property(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(InitProperty): PENNON_OUT(ops::init_property(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(DeleteProperty): PENNON_OUT(ops::delete_property(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(GetSuper): PENNON_OUT(ops::get_super(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(SetSuper): PENNON_OUT(ops::set_super(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(FindDef):
            PENNON_CASE(FindProperty):
            PENNON_CASE(FindPropStrict): PENNON_OUT(ops::find(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(AsType):
            PENNON_CASE(AsTypeLate):
            PENNON_CASE(IsType):
            PENNON_CASE(IsTypeLate):
            PENNON_CASE(InstanceOf):
            PENNON_CASE(In):
            PENNON_CASE(ApplyType):
            PENNON_CASE(CheckFilter): PENNON_OUT(ops::type_op(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(HasNext):
            PENNON_CASE(HasNext2):
            PENNON_CASE(NextName):
            PENNON_CASE(NextValue): PENNON_OUT(ops::enumerate(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(Lf32):
            PENNON_CASE(Lf64):
            PENNON_CASE(Li8):
            PENNON_CASE(Li16):
            PENNON_CASE(Li32):
            PENNON_CASE(Sf32):
            PENNON_CASE(Sf64):
            PENNON_CASE(Si8):
            PENNON_CASE(Si16):
            PENNON_CASE(Si32): PENNON_OUT(ops::domain_memory(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(PushNamespace):
            PENNON_CASE(Dxns):
            PENNON_CASE(DxnsLate):
            PENNON_CASE(EscXAttr):
            PENNON_CASE(EscXElem):
            PENNON_CASE(GetDescendants): PENNON_OUT(ops::misc(*cur, tsp, *ip)); PENNON_NEXT;

            PENNON_CASE(CallMethod): {
                // The method this op called last on the receiver's vtable,
                // entered without the lookup's chain of loads. Nothing here
                // is kept for the lookup, which starts over from the op.
                const Value& recv = sp[-static_cast<ptrdiff_t>(ip->a) - 1];
                if (recv.is_object()) [[likely]] {
                    Avm2& m = entry.m;
                    const CallSites::Entry& site = m.call_sites.at(ip);
                    if (site.op == ip && site.vtable == recv.as_object().ptr->vtable.get() &&
                        site.run == m.call_sites.run) [[likely]] {
                        if (InlineCall* const c =
                                enter_inline_call(m, frames, *site.bound, site.info, cur, ip, sp - ip->a)) {
                            cur = c;
                            regs = c->regs;
                            sp = regs + c->register_count;
                            ip = c->code;
                            goto* kHandlers[size_t(ip->code)];
                        }
                    }
                }
                goto call_method_lookup;
            }
            PENNON_CASE(GetScriptGlobal): {
                const Script s = Script::from_ptr(ip->ref<ScriptData>());
                if (!s->initialized) [[unlikely]]
                    PENNON_OUT(ops::get_script_global(*cur, tsp, *ip));
                else *sp++ = Value::object(s->global);
                PENNON_NEXT;
            }
            PENNON_CASE(GetScriptGlobalSlot): {
                // The script read again after the slow path: kept across
                // that call, it would be spilled on the fast one.
                if (const ScriptData* const s = ip->ref<ScriptData>(); s->initialized) [[likely]] {
                    *sp++ = s->global.ptr->slots[ip->a];
                    PENNON_NEXT;
                }
                PENNON_OUT(ops::get_script_global(*cur, tsp, *ip));
                sp[-1] = ip->ref<ScriptData>()->global.ptr->slots[ip->a];
                PENNON_NEXT;
            }
            PENNON_CASE(GlobalSlotLocalAddIntI): {
                if (const ScriptData* const s = ip->ref<ScriptData>(); s->initialized) [[likely]] {
                    *sp++ = s->global.ptr->slots[ip->a];
                } else {
                    PENNON_OUT(ops::get_script_global(*cur, tsp, *ip));
                    sp[-1] = ip->ref<ScriptData>()->global.ptr->slots[ip->a];
                }
                const auto addend = static_cast<uint32_t>(static_cast<int8_t>(ip->f1));
                const Value& v = regs[ip->f0];
                // The constant is taken back from the addend only where the int path is left.
                PENNON_PUSH_LOCAL_ADD_INT(v, addend, (ip->f2 ? 0u - addend : addend), ip->f2);
            }
            PENNON_CASE(Call):
            PENNON_CASE(CallNative):
            PENNON_CASE(CallNativeWithDefaults):
            PENNON_CASE(CallProperty):
            PENNON_CASE(CallPropLex):
            PENNON_CASE(CallPropVoid):
            PENNON_CASE(CallStatic):
            PENNON_CASE(CallSuper): PENNON_OUT(ops::call(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(Construct):
            PENNON_CASE(ConstructProp):
            PENNON_CASE(ConstructSlot):
            PENNON_CASE(ConstructSuper): PENNON_OUT(ops::construct(*cur, tsp, *ip)); PENNON_NEXT;
            PENNON_CASE(NewObject):
            PENNON_CASE(NewArray):
            PENNON_CASE(NewActivation):
            PENNON_CASE(NewCatch):
            PENNON_CASE(NewFunction):
            PENNON_CASE(NewClass): PENNON_OUT(ops::create(*cur, tsp, *ip)); PENNON_NEXT;
            // clang-format on
        }
        ++ip;
        continue;
    }
    call_method_lookup : {
        // A bytecode method of an object's vtable, called straight.
        Value* const args = sp - ip->a;
        // Read in place: a copy would load the kind half whole just after
        // its narrower store, which stalls.
        const Value& recv = args[-1];
        if (recv.is_object()) {
            const VTableData* const vt = recv.as_object().ptr->vtable.get();
            CallSites::Entry& site = entry.m.call_sites.at(ip);
            if (const BoundMethod* const bm = vt ? vt->find_method(static_cast<uint32_t>(ip->b)) : nullptr) {
                const BoundMethod& b = *bm;
                if (!b.method->is_native && b.scope) {
                    if (b.method->verified) [[likely]] {
                        const auto* info = b.method->verified.downcast_unchecked<verify::VerifiedInfo>().get();
                        if (InlineCall* const c = enter_inline_call(cur->m, frames, b, info, cur, ip, args)) {
                            site = CallSites::Entry{ip, vt, bm, info, cur->m.call_sites.run};
                            cur = c;
                            regs = c->regs;
                            sp = regs + info->local_count;
                            ip = c->code;
                            goto* kHandlers[size_t(ip->code)];
                        }
                    }
                    // Nothing of this frame is held outside the value stack meanwhile.
                    cur->m.collectable_call = entry.collectable;
                    auto r = exec_bytecode(cur->m, b.method, *b.scope, recv, b.super_object, FunctionArgs(args, ip->a),
                                           FunctionObject());
                    sp = args - 1;
                    PENNON_CHECK(r);
                    if (ip->f0) *sp++ = word_copy(*r);
                    PENNON_NEXT;
                }
                if (b.method->is_native && b.method->native) {
                    // Natives ignore the scope chain.
                    auto r = exec_native(cur->m, b.method, b.method->native, cur->outer, recv, b.super_object,
                                         FunctionArgs(args, ip->a));
                    sp = args - 1;
                    PENNON_CHECK(r);
                    if (ip->f0) *sp++ = word_copy(*r);
                    PENNON_NEXT;
                }
            }
        }
        PENNON_OUT(ops::call(*cur, tsp, *ip));
        PENNON_NEXT;
    }
    on_return : {
        if (cur == &entry) return result;
        PENNON_BACK_TO_CALLER();
        sp = record_sp;
        if (ip->f0) *sp++ = result;
        PENNON_NEXT;
    }
    on_error : {
        // Host errors pass every handler.
        if (!err->is_script()) {
            while (cur != &entry) {
                InlineCall& c = record_of(cur);
                leave_inline_call(cur->m, c);
                cur = c.caller;
                frames.pop(&c);
            }
            return fail(std::move(*err));
        }
        // The handlers of the running method, then of each caller outward.
        for (;;) {
            const Value thrown = error_to_value(cur->m, *err);
            const auto pc = static_cast<uint32_t>(ip - cur->code);
            const verify::Exception* found = nullptr;
            const verify::VerifiedInfo& info = cur == &entry ? entry_info : *record_of(cur).info;
            for (const verify::Exception& e : info.exceptions) {
                if (pc < e.from || pc >= e.to) continue;
                if (e.target_class && !value_is_of_type(thrown, e.target_class)) continue;
                found = &e;
                break;
            }
            if (found) {
                sp = regs + cur->register_count;
                *sp++ = thrown;
                if (cur->m.scopes.size() > cur->scope_depth) cur->m.scopes.resize(cur->scope_depth);
                ip = cur->code + found->target;
                break;
            }
            if (cur == &entry) return fail(std::move(*err));
            PENNON_BACK_TO_CALLER();
            (void)record_sp;  // the handler search resets the operand stack
        }
        err.reset();
    }
    }
#undef PENNON_CHECK
#undef PENNON_OUT
#undef PENNON_CASE
#undef PENNON_NEXT
#undef PENNON_BRANCH
#undef PENNON_PUSH_LOCAL_ADD_INT
#undef PENNON_BACK_TO_CALLER
#undef PENNON_HOT
}

}  // namespace pennon_core::avm2
