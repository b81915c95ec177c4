#pragma once
// Pre-decoded action blocks and their cache. A block that runs twice (or
// loops in its first run) becomes a flat list of fixed-size ops with
// successor and branch links and with Push operands already decoded; every
// position the ops do not cover runs through the action reader instead.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/value.hpp"
#include "swf/avm1/types.hpp"

namespace swf::avm1::read {
class Reader;
}

namespace pennon_core::avm1 {

inline constexpr std::uint32_t kNoOp = 0xFFFFFFFF;

enum class OpKind : std::uint8_t { Simple = 0, StoreRegister = 1, Push = 2, Jump = 3, If = 4, Generic = 5 };

// What runs an op on the decoded path: its kind, or for the common
// payload-less actions the action itself.
enum class OpHandler : std::uint8_t {
    Generic,
    StoreRegister,
    Push,
    Jump,
    If,
    Simple,  // any other payload-less action
    Add2,
    Subtract,
    Multiply,
    Less2,
    Greater,
    Increment,
    Decrement,
    Not,
    Pop,
    PushDuplicate,
    Return,
    CallFunction,
    GetVariable,
    // Fused with the ops that follow (each still counts as an action; the
    // ops themselves stay for jumps into them): Less2 or Greater, Not, If;
    // Less2 or Greater, If; a Push ending in a count and a pooled name, then
    // CallFunction.
    CompareNotIf,
    CompareIf,
    PushCall,
    // A Push ending in two operands (or of one, the left operand being the
    // top of the stack), then Add2, Subtract, Multiply or a NumberOp but
    // Divide; a Push
    // (of two operands or more, or of one compared with the top of the stack)
    // then a fused comparison and branch; a Push then Return.
    PushArith,
    PushBranch,
    PushReturn,
    SetVariable,
    // A Push ending in a pooled name, then GetVariable.
    PushGet,
    // StoreRegister, then Pop; a Push of one register, Increment or
    // Decrement, StoreRegister into the same register, Pop.
    StoreRegisterPop,
    RegisterStep,
    // A Push of one pooled name twice, GetVariable, Increment or Decrement,
    // SetVariable: name = name + 1 (or - 1).
    VariableStep,
    // A Push of one pooled name, GetVariable, then Add2, Subtract or
    // Multiply (with the top of the stack as the left operand); a Push of one
    // pooled name, GetVariable, then a Push of one operand compared with it by
    // a fused comparison and branch.
    PushGetArith,
    PushGetBranch,
    // A Push of two pooled names, GetVariable, then a PushGetArith whose
    // result a SetVariable stores: a = b + c (or -, *) on timeline variables.
    VariableArith,
    // Modulo, Divide, BitAnd, BitOr, BitXor, BitLShift, BitRShift.
    NumberOp,
    // GetMember and SetMember of an own plain property of a plain object,
    // through the op's entry (the property's slot, checked at each use).
    GetMember,
    SetMember,
    // CallMethod of a plain object's method found on its prototypes, through
    // the op's entry (the first prototype, the holder's slot, the function).
    CallMethod,
    // A Push that starts a statement assigning numbers (`Expression`): the
    // whole statement as one op.
    Expression,
    // A Push ending in a register and a name (or a second register), then
    // GetMember: `this.x`, `o.x`, `a[i]` read without pushing the two.
    PushGetMember,
    // NewObject of a pushed name, its class found through the op's entry.
    NewObject,
    // A Push of a name alone, then GetMember: `a[i].x`, `o.p.q`, the member
    // of the value on top read without pushing the name.
    PushNameMember,
    // StoreRegister of a rewritten body's register that stands for a global
    // one (`operand`): stored in both, so that code outside the body reads
    // and overwrites the global one as it would the body's.
    StoreRegisterGlobal,
    // A Push of one or two primitive operands, StrictEquals or Equals2,
    // then If (or Not and If): the compare chain of a switch (the Push's
    // last value compared with the one before it or with the top of the
    // stack).
    PushEqualsIf,
    // A Push ending in a register and undefined, then CallMethod: super(...)
    // of a `super` still waiting in its register, called from the frame.
    PushSuperCall,
    // A Push of a register and a pooled name, GetVariable, then Add2,
    // Subtract, Multiply or a NumberOp but Divide: a closure's `x + k`, the
    // register's number and the variable's the operands, neither pushed (a
    // Return after it returns the result).
    PushRegisterGetArith,
    // A Push of a register, a name and a value (or of a name and a value,
    // the receiver on top of the stack: the second), then SetMember:
    // `this.x = x` stored through the SetMember's entry without pushing them.
    PushSetMember,
    PushSetMemberTop,
};
inline constexpr std::size_t kOpHandlers = 47;

// 32 bytes: an op never straddles two cache lines, and its index is a shift.
struct alignas(32) Op {
    OpKind kind = OpKind::Generic;
    std::uint8_t byte = 0;  // Simple: the opcode; StoreRegister: the register
    OpHandler handler = OpHandler::Generic;
    // Expression: the handler the op has otherwise (taken when the
    // statement's values are not all numbers or a lookup is not cached).
    OpHandler fallback = OpHandler::Generic;
    std::uint32_t operand = 0;   // Push: first value index; Jump, If: target offset; GetVariable,
                                 // SetVariable, CallFunction: the index of its lookup cache
    std::uint32_t operand2 = 0;  // Push: value count; Jump, If: the hop to the op at the target
    std::uint32_t start = 0;     // offsets in the movie data
    std::uint32_t end = 0;
    std::uint32_t next = kNoOp;    // the op starting at `end`
    std::uint32_t expression = 0;  // Expression: the index of its statement
    // Bytes from this op to the one at `next`, or to the stop op of its end:
    // the loop steps by it with neither the table's base nor a scaled
    // index (a Jump's or If's `operand2` is the same for its target).
    std::int32_t hop = 0;
};
static_assert(sizeof(Op) == 32);

// The op at an op's `next` (or the stop op).
[[gnu::always_inline]] inline const Op* next_of(const Op& op) {
    return reinterpret_cast<const Op*>(reinterpret_cast<const char*>(&op) + op.hop);
}
// The op at a Jump's or If's target (or the stop op).
[[gnu::always_inline]] inline const Op* target_of(const Op& op) {
    return reinterpret_cast<const Op*>(reinterpret_cast<const char*>(&op) + static_cast<std::int32_t>(op.operand2));
}

// One step of an `Expression` on its own stack of numbers: a variable's
// value (GetVariable of a pushed name, through that op's lookup cache), a
// Push operand, or an operation on the numbers on top (the two-number ones
// by opcode).
enum class ExpressionStepKind : std::uint8_t {
    PooledVariable,   // `value`: the name's pool index
    LiteralVariable,  // `value`: the name's push value
    Number,           // an integer or double operand, as `number`
    Register,         // `value`: the register
    Pooled,           // `value`: the pool index
    Add,
    Subtract,
    Multiply,
    Modulo,
    BitAnd,
    BitOr,
    BitXor,
    BitLShift,
    BitRShift,
    Increment,
    Decrement,
    // A member of the object in register `base`, its name `value` (a pooled
    // or literal name's push value), read through the GetMember's entry
    // `cache`.
    Member,
    End,  // after the last step
};

struct ExpressionStep {
    ExpressionStepKind kind = ExpressionStepKind::Number;
    // Where on the statement's stack of numbers the step leaves its number
    // (an operation's left operand's place), known when decoded: the steps
    // share no moving top.
    std::uint8_t slot = 0;
    std::uint8_t base = 0;  // Member: the register
    std::uint32_t value = 0;
    std::uint32_t cache = 0;  // variables: the lookup cache of their GetVariable
    double number = 0;
    // Variables, in a run of held statements: the value of their entry,
    // set at the statement's first run in the call.
    mutable const Value* held = nullptr;
};

// A statement compilers emit for `name = <expr>` (a pushed name, the
// expression, SetVariable), `r = <expr>` (the expression, StoreRegister,
// Pop) or `r.name = s.name + k` (a pushed register and name, the
// expression, SetMember), whose expression is made of variables, Push operands, members of
// registers' objects by name (`r.name`), Increment,
// Decrement and the two-number operations but Divide; or the condition of a
// loop or an if, two such expressions compared by Less2 or Greater, then
// If (after Not or not). It runs as one op
// while every value is a number, every lookup cached and no step of it would
// read the clock; else its ops run one by one.
struct Expression {
    static constexpr std::uint32_t kMaxDepth = 8;
    std::uint32_t first_step = 0;  // the steps, then End
    std::uint8_t actions = 0;      // every action of the statement, each one step of the clock
    bool to_register = false;
    // r.name = s.name + k (or - k; the member, the number or register and
    // the operation its first three steps): `reg` the register, `target` the name,
    // `target_cache` the SetMember's entry.
    bool to_member = false;
    // Some variable is read or stored by name (else there is no lookup to
    // resolve).
    bool names = false;
    // A condition: `compare` is the opcode, `negated` when Not comes
    // before the If, which is `last`.
    bool branch = false;
    bool negated = false;
    std::uint8_t compare = 0;
    // Some step reads a member: a statement that starts no run of held
    // statements (its member may be a clip's or run a getter, which the action
    // loop takes); inside one, each member is read where its entry holds a
    // plain number. One that stores a member (`to_member`) is in none.
    bool members = false;
    // After a member read missed, the runs left to the statement's ops
    // before it is tried again.
    // (Also after a run of held statements it started ended at such a
    // miss.)
    static constexpr std::uint8_t kMemberRest = 63;
    mutable std::uint8_t member_rest = 0;
    std::uint8_t reg = 0;            // to_register, to_member: the register
    std::uint8_t registers = 0;      // one past the highest register read (checked once)
    std::uint32_t target = 0;        // otherwise: the name's push value
    std::uint32_t target_cache = 0;  // and the SetVariable's lookup cache
    std::uint32_t last = 0;          // the statement's last op (SetVariable, Pop or If)
    // Where every lookup of the statement (reads and the store) last held
    // on the direct check together: while the epoch, the count of refills,
    // the scope, the pool and the version are these, each entry still holds
    // and is read without its own check.
    struct Resolved {
        std::uint64_t key = 0;  // the epoch and the count of refills (their sum), and the version
        const void* scope = nullptr;
        const void* pool = nullptr;
    };
    mutable Resolved resolved;
    // Where the statement leads (after its store, or its If not taken; and
    // its If taken): the op right after it and its offset, and past the
    // Jumps from there (`jumps` of them) the op and its statement, where
    // that op starts one (else kNoOp), so that a run of held statements
    // goes from one to the next without reading the ops between.
    struct Link {
        std::uint32_t first = kNoOp;
        std::uint32_t k = kNoOp;
        std::uint32_t expression = kNoOp;
        std::uint32_t jumps = 0;
        std::size_t pos = 0;
    };
    Link after;
    Link taken;
    // Its links lead back to it through statements alone (a loop made of
    // them): only such a statement starts a run of held statements, which
    // pays for its call over many turns.
    bool cycle = false;
};

enum class PushKind : std::uint8_t {
    Undefined = 0,
    Null = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    Double = 5,
    String = 6,
    Register = 7,
    Constant = 8,
    // A short ASCII string: one slot of the block's literals, shared by
    // every Push of the same text in the block.
    Literal = 9,
};

// A literal string as one run of scripts made it (interned strings are
// weakly held: a later run makes it again).
struct LiteralSlot {
    Value value;
    std::uint64_t run = 0;
};

struct PushValue {
    PushKind kind = PushKind::Undefined;
    std::uint8_t small = 0;  // Register: the number; Bool: 0 or 1
    // Constant: the pool index; Literal: the slot; Register: 1 for a
    // parameter's read by name (see ParamRegisters), which pushes a clip's
    // object as its reference as GetVariable does.
    std::uint16_t index = 0;
    std::uint32_t word = 0;  // Int: the integer; Float: its bits; String: offset of the first byte
    std::uint64_t wide = 0;  // Double: its bits; String: its length in bytes
    // The kinds up to Double: the value pushed, made when decoded, so that
    // a Push copies it.
    Value ready;
    bool is_ready() const { return kind <= PushKind::Double; }
};
static_assert(sizeof(PushValue) == 32);

// A function body's named parameters held in registers as well (register
// i + 1 for parameter i), with the constant pool its Pushes name them from.
struct ParamRegisters {
    std::span<const std::pair<AvmString, std::uint8_t>> params;
    std::span<const Value> pool;
    // Every register below this one that the body pushes stands for a name
    // (a clip's object pushed as its reference).
    std::uint8_t registers_by_name = 0;
    // The body's registers that stand for global ones: own_register_of[r]
    // holds global register r (0: none).
    std::array<std::uint8_t, 4> own_register_of{};
};

class DecodedBlock {
public:
    // Decodes [start, end) of `data`; never fails (what it cannot decode is
    // left to the reader). With `params`, a Push whose last value names a
    // parameter, then a GetVariable, is one Push of its register (only for a
    // body that never stores, deletes or shadows them: see
    // reads_params_only).
    static DecodedBlock decode(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                               const ParamRegisters* params = nullptr);

    std::span<const Op> ops() const { return {ops_.data(), ops_.size() - stops_}; }
    // After the ops (Generic ones): where an op with no decoded op after it
    // (or a Jump's or If's target with none) leads, one for each such
    // position, which it holds as its `start`; the last, holding none, for
    // the loop's own entry and positions.
    const Op* stop() const { return ops_.data() + ops_.size() - 1; }
    std::span<const PushValue> values() const { return values_; }
    // The index of the op starting at `pos`, or kNoOp.
    std::uint32_t op_at(std::size_t pos) const;
    // The lookup cache of a GetVariable, SetVariable, CallFunction, GetMember,
    // SetMember, CallMethod or InstanceOf op (an InitArray's keeps which
    // CallMethod takes its array as apply's list: apply_list.cpp).
    ScopeLookupCache& lookup_cache(const Op& op) const { return lookups_.data()[op.operand]; }
    ScopeLookupCache* lookup_caches() const { return lookups_.data(); }
    LiteralSlot* literal_slots() const { return literals_.data(); }
    std::span<const Expression> expressions() const { return expressions_; }
    std::span<const ExpressionStep> expression_steps() const { return expression_steps_; }
    std::size_t literal_count() const { return literals_.size(); }
    // Whether a block decoded with parameters reads them from the same
    // registers under `params`'s pool: each pooled name it looked at names
    // the same parameter (or none) there.
    bool reads_params_as(const ParamRegisters& params) const;

private:
    // Each read of a parameter by a Push of its name and GetVariable made a
    // Push of its register (the GetVariable's start is then no op's: a
    // jump there takes the generic path, which reads the same value).
    void read_params_from_registers(std::span<const std::uint8_t> data, const ParamRegisters& params);
    // Each StoreRegister of a register that stands for a global one stores
    // the global one too (StoreRegisterGlobal).
    void store_through_to_globals(const ParamRegisters& params);
    // Marks the op sequences the loop runs as one.
    void fuse();
    // Marks the Pushes that start a statement `Expression` runs, and links
    // each statement to those it leads to.
    void fuse_expressions();
    Expression::Link link_from(std::uint32_t first, std::size_t pos) const;
    void link_expressions();
    bool leads_back(std::uint32_t from, std::uint32_t to, int depth) const;
    // The statement starting at op `first`, when it is one.
    enum class Ending : std::uint8_t { Name, Register, Branch, Member };
    bool expression_at(std::uint32_t first, Ending ending, Expression& out, std::vector<ExpressionStep>& steps) const;
    // Gives the short ASCII strings their slots.
    void share_literals(std::span<const std::uint8_t> data);
    // Appends the stop ops and sets each op's hops (a Jump's or If's target
    // is an index until then).
    void link_hops();

    std::vector<Op> ops_;
    std::size_t stops_ = 0;  // the stop ops that end ops_
    std::vector<PushValue> values_;
    mutable std::vector<ScopeLookupCache> lookups_;
    mutable std::vector<LiteralSlot> literals_;
    std::vector<Expression> expressions_;
    std::vector<ExpressionStep> expression_steps_;
    // With parameters: each pooled name a read was looked at for, and the
    // register it took (0: none).
    std::vector<std::pair<std::uint16_t, std::uint8_t>> param_pool_reads_;
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class DecodedCache {
public:
    // The decoded block of [start, end) of a movie's data: none on the first
    // request (unless `decode_now`), decoded from the second.
    std::shared_ptr<const DecodedBlock> get(const SharedBytes& data, std::size_t start, std::size_t end,
                                            bool decode_now);
    // The block of a function body reading its parameters from registers
    // (decoded at once): one for the body while its functions' pools name
    // their parameters alike.
    std::shared_ptr<const DecodedBlock> get_with_params(const SharedBytes& data, std::size_t start, std::size_t end,
                                                        const ParamRegisters& params);

    std::size_t size() const { return map_.size(); }
    std::size_t sweep_threshold() const { return sweep_threshold_; }

private:
    struct Key {
        const void* data;
        std::size_t start;
        std::size_t end;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<const std::vector<std::uint8_t>> movie;
        std::shared_ptr<const DecodedBlock> block;
    };

    std::unordered_map<Key, Entry, KeyHash> map_;
    std::unordered_map<Key, Entry, KeyHash> param_map_;
    std::size_t sweep_threshold_ = 0;
};

// The decoded form of each payload-less opcode below 0x80, or none where the
// byte is no known action. Built once per process.
const std::array<std::optional<swf::avm1::types::Action>, 128>& simple_actions();

namespace runtime {
// Reads and drops `count` actions (with the bodies of the block-carrying
// ones); a read error is logged and skipping goes on.
void skip_actions(swf::avm1::read::Reader& reader, std::uint8_t count);
}  // namespace runtime

}  // namespace pennon_core::avm1
