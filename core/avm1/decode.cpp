/*
 * Turns a range of AVM1 bytecode into a DecodedBlock, an array of ops with their operands read out
 * and their jump targets found. One pass over the bytes makes the ops; later passes turn reads of
 * parameters by name into register reads, link each op to its successor, share literal strings,
 * pick fused handlers for common sequences and at last replace indices by byte distances. The
 * passes depend on this order, since each reads what the ones before it left in the ops. Fusing
 * changes the handler of a sequence's first op and leaves the other ops in the array, so a jump to
 * one of them still finds it. Two caches keep finished blocks by data address and range, one of
 * them for bodies decoded with parameter registers.
 */
#include "core/avm1/decode.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "base/log.hpp"
#include "swf/avm1/read.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {
namespace {

constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFull;
// So that a hop across the whole block fits its 32 bits (each op may add
// two stop ops after the ops, for its end and its target).
constexpr std::size_t kMaxOps = 0x7FFFFFFF / sizeof(Op) / 3 - 1;

// Reads little-endian and checks no bounds, like u32_at below: callers first make sure that the
// whole field lies in the data.
std::uint16_t u16_at(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t u32_at(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Position after a NUL-terminated name at `at`, or none when no NUL lies
// inside the data.
std::optional<std::size_t> skip_name(std::span<const std::uint8_t> d, std::size_t at) {
    // This test comes first because callers pass positions that may already lie past the data, and
    // the unsigned subtraction below would then wrap to a huge length.
    if (at >= d.size()) return std::nullopt;
    const void* nul = std::memchr(d.data() + at, 0, d.size() - at);
    if (!nul) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - d.data()) + 1;
}

// A u16 field at `at`, or none past the data.
std::optional<std::uint16_t> field_u16(std::span<const std::uint8_t> d, std::size_t at) {
    if (at + 2 > d.size()) return std::nullopt;
    return u16_at(d, at);
}

// The size of the code blocks that follow a function, Try or With header
// whose payload starts at `at` with declared length `n`; none stops decoding.
std::optional<std::size_t> trailing_blocks(std::span<const std::uint8_t> d, std::uint8_t opcode, std::size_t at,
                                           std::size_t n) {
    // Header fields are walked against the end of the data, not against the declared length, so a
    // name may run past `n` and still count. Only Try looks at `n`.
    switch (opcode) {
        case 0x9B: {  // DefineFunction: name, count, names, code size
            auto p = skip_name(d, at);
            if (!p) return std::nullopt;
            auto count = field_u16(d, *p);
            if (!count) return std::nullopt;
            std::size_t q = *p + 2;
            for (std::uint32_t i = 0; i < *count; ++i) {
                auto after = skip_name(d, q);
                if (!after) return std::nullopt;
                q = *after;
            }
            auto size = field_u16(d, q);
            if (!size) return std::nullopt;
            return *size;
        }
        case 0x8E: {  // DefineFunction2: name, count, registers, flags, (register, name)*, code size
            auto p = skip_name(d, at);
            if (!p) return std::nullopt;
            auto count = field_u16(d, *p);
            if (!count) return std::nullopt;
            // Skips the parameter count (2 bytes), the register count (1) and the flags (2) to
            // reach the first parameter.
            std::size_t q = *p + 2 + 1 + 2;
            for (std::uint32_t i = 0; i < *count; ++i) {
                // Each parameter opens with its register byte, hence the name starts at q + 1.
                auto after = skip_name(d, q + 1);
                if (!after) return std::nullopt;
                q = *after;
            }
            auto size = field_u16(d, q);
            if (!size) return std::nullopt;
            return *size;
        }
        case 0x8F: {  // Try: flags, then the three sizes
            // A Try too short for its flags byte and three sizes counts as having no blocks, so
            // decoding goes on right after its payload instead of stopping.
            if (n < 7) return 0;
            std::size_t total = 0;
            for (int i = 0; i < 3; ++i) {
                auto size = field_u16(d, at + 1 + 2 * static_cast<std::size_t>(i));
                if (!size) return std::nullopt;
                total += *size;
            }
            // Sizes of 10, 4 and 0 give 14: the bodies lie one after the other, and the caller
            // skips them as one stretch.
            return total;
        }
        case 0x94: {  // With: the block size
            auto size = field_u16(d, at);
            if (!size) return std::nullopt;
            return *size;
        }
        default: return 0;
    }
}

// What a Push of a constant kind pushes (a number as an action's result:
// -0 as +0), as the action reader makes it.
Value ready_value(const PushValue& v) {
    // Strings, registers and pooled constants can't be settled from the operand alone, so they get
    // the default Value here. Adding 0.0 is what turns -0 into +0; other numbers keep their value.
    switch (v.kind) {
        case PushKind::Null: return Value::null();
        case PushKind::Bool: return Value::boolean(v.small != 0);
        case PushKind::Int: return Value::number(static_cast<std::int32_t>(v.word));
        case PushKind::Float: return Value::number(static_cast<double>(std::bit_cast<float>(v.word)) + 0.0);
        case PushKind::Double: return Value::number(std::bit_cast<double>(v.wide) + 0.0);
        default: return Value();
    }
}

// Decodes a Push payload [at, declared_end) into `values`; false when it is
// not a clean run of operands (the caller drops what was appended).
bool decode_push(std::span<const std::uint8_t> d, std::size_t at, std::size_t declared_end,
                 std::vector<PushValue>& values) {
    const std::size_t len = d.size();
    std::size_t p = at;
    // Reading a type byte here needs declared_end to lie within the data, which the caller has
    // checked.
    while (p < declared_end) {
        const std::uint8_t type = d[p++];
        PushValue v;
        // Checks against the end of the data only. An operand that runs over the declared end is
        // still read, and the comparison after the loop then rejects the whole Push.
        auto need = [&](std::size_t n) { return p + n <= len; };
        switch (type) {
            case 0: {
                auto after = skip_name(d, p);
                if (!after) return false;
                // `after` lies one past the NUL: for a text at 10 with its NUL at 13 it is 14, and
                // the length is 14 - 1 - 10 = 3. The operand keeps position and length, not a copy
                // of the text.
                const std::size_t length = *after - 1 - p;
                if (p > kMaxOffset || length > kMaxOffset) return false;
                v.kind = PushKind::String;
                v.word = static_cast<std::uint32_t>(p);
                v.wide = length;
                p = *after;
                break;
            }
            case 1:
                if (!need(4)) return false;
                v.kind = PushKind::Float;
                v.word = u32_at(d, p);
                p += 4;
                break;
            case 2: v.kind = PushKind::Null; break;
            case 3: v.kind = PushKind::Undefined; break;
            case 4:
                if (!need(1)) return false;
                v.kind = PushKind::Register;
                v.small = d[p++];
                break;
            case 5:
                if (!need(1)) return false;
                v.kind = PushKind::Bool;
                v.small = d[p++] != 0 ? 1 : 0;
                break;
            case 6:
                if (!need(8)) return false;
                v.kind = PushKind::Double;
                // A double is stored with its high 32 bits first, each half little-endian, so the
                // two words are put together in this order and not read as one 64-bit number.
                v.wide = (static_cast<std::uint64_t>(u32_at(d, p)) << 32) | u32_at(d, p + 4);
                p += 8;
                break;
            case 7:
                if (!need(4)) return false;
                v.kind = PushKind::Int;
                v.word = u32_at(d, p);
                p += 4;
                break;
            case 8:
                if (!need(1)) return false;
                // Types 8 and 9 differ only in the width of the index, so both become the same
                // kind and later passes need not tell them apart.
                v.kind = PushKind::Constant;
                v.index = d[p++];
                break;
            case 9:
                if (!need(2)) return false;
                v.kind = PushKind::Constant;
                v.index = u16_at(d, p);
                p += 2;
                break;
            default: return false;
        }
        v.ready = ready_value(v);
        values.push_back(v);
    }
    // An operand that crosses the declared end leaves p beyond it. With 3 bytes declared, a type
    // byte and a 4-byte integer end at 5, and the Push is refused.
    return p == declared_end;
}

// Depends on kind and byte alone, not on op.handler, so expression_at can call it on an op whose
// handler was already fused and get the plain one back.
OpHandler handler_of(const Op& op) {
    switch (op.kind) {
        case OpKind::StoreRegister: return OpHandler::StoreRegister;
        case OpKind::Push: return OpHandler::Push;
        case OpKind::Jump: return OpHandler::Jump;
        case OpKind::If: return OpHandler::If;
        case OpKind::Generic: return OpHandler::Generic;
        case OpKind::Simple: break;
    }
    // Only simple ops may reach this switch. In a StoreRegister the byte is a register number, and
    // register 0x47 would otherwise be taken for an addition.
    switch (op.byte) {
        case 0x47: return OpHandler::Add2;
        case 0x0B: return OpHandler::Subtract;
        case 0x0C: return OpHandler::Multiply;
        case 0x48: return OpHandler::Less2;
        case 0x67: return OpHandler::Greater;
        case 0x50: return OpHandler::Increment;
        case 0x51: return OpHandler::Decrement;
        case 0x12: return OpHandler::Not;
        case 0x17: return OpHandler::Pop;
        case 0x4C: return OpHandler::PushDuplicate;
        case 0x3E: return OpHandler::Return;
        case 0x3D: return OpHandler::CallFunction;
        case 0x40: return OpHandler::NewObject;
        case 0x1C: return OpHandler::GetVariable;
        case 0x1D: return OpHandler::SetVariable;
        case 0x4E: return OpHandler::GetMember;
        case 0x52: return OpHandler::CallMethod;
        case 0x4F: return OpHandler::SetMember;
        // These share one handler and stay apart by op.byte, which the fusing passes test to leave
        // out Divide (0x0D).
        case 0x3F:
        case 0x0D:
        case 0x60:
        case 0x61:
        case 0x62:
        case 0x63:
        case 0x64: return OpHandler::NumberOp;
        default: return OpHandler::Simple;
    }
}

// A Push operand's step in an expression (the kinds it does not take as a
// number are refused before it runs).
ExpressionStep operand_step(const PushValue& v) {
    // A literal string falls to the default and gets a Number step of 0. When it is a name,
    // expression_at replaces that step at GetVariable or drops it at GetMember; a literal used as
    // a number makes the expression fail.
    switch (v.kind) {
        case PushKind::Register: return ExpressionStep{ExpressionStepKind::Register, 0, 0, v.small};
        case PushKind::Constant: return ExpressionStep{ExpressionStepKind::Pooled, 0, 0, v.index};
        case PushKind::Int: return ExpressionStep{ExpressionStepKind::Number, 0, 0, 0, 0, double(int32_t(v.word))};
        case PushKind::Double:
            return ExpressionStep{ExpressionStepKind::Number, 0, 0, 0, 0, std::bit_cast<double>(v.wide) + 0.0};
        default: return ExpressionStep{ExpressionStepKind::Number, 0, 0, 0, 0, 0};
    }
}

// Callers must have ruled out Divide, because any opcode not listed comes out as a right shift.
ExpressionStepKind arith_step(std::uint8_t opcode) {
    switch (opcode) {
        case 0x47: return ExpressionStepKind::Add;
        case 0x0B: return ExpressionStepKind::Subtract;
        case 0x0C: return ExpressionStepKind::Multiply;
        case 0x3F: return ExpressionStepKind::Modulo;
        case 0x60: return ExpressionStepKind::BitAnd;
        case 0x61: return ExpressionStepKind::BitOr;
        case 0x62: return ExpressionStepKind::BitXor;
        case 0x63: return ExpressionStepKind::BitLShift;
        default: return ExpressionStepKind::BitRShift;  // 0x64
    }
}

}  // namespace

// Data that can't be decoded further is no error: the block ends before the op in question and
// keeps the ops already made. `params` is null for code whose parameters are not read from
// registers.
DecodedBlock DecodedBlock::decode(std::span<const std::uint8_t> d, std::size_t start, std::size_t end,
                                  const ParamRegisters* params) {
    DecodedBlock block;
    // Positions are kept in 32 bits, so the range is cut before any op is made.
    end = std::min<std::size_t>(end, 0xFFFFFFFE);
    const std::size_t len = d.size();
    std::size_t pos = start;
    const auto& simple = simple_actions();
    while (pos < end && pos < len) {
        const std::uint8_t opcode = d[pos];
        Op op;
        op.byte = opcode;
        std::size_t op_end = pos + 1;
        // Opcodes below 0x80 have no length field and take one byte. Those without an entry in the
        // table become Generic.
        if (opcode < 0x80) {
            op.kind = simple[opcode] ? OpKind::Simple : OpKind::Generic;
            if (op.kind == OpKind::Simple &&
                (opcode == 0x1C || opcode == 0x1D || opcode == 0x3D || opcode == 0x40 || opcode == 0x42 ||
                 opcode == 0x4E || opcode == 0x4F || opcode == 0x52 || opcode == 0x54)) {
                // Each such op gets a lookup entry of its own, found through operand, so two reads
                // of the same name at different places don't share one.
                op.operand = static_cast<std::uint32_t>(block.lookups_.size());
                block.lookups_.emplace_back();
            }
        } else {
            // The opcode and its two length bytes must all be there; a header cut off by the end
            // of the data ends the block.
            if (pos + 2 >= len) break;
            const std::size_t n = u16_at(d, pos + 1);
            const std::size_t declared_end = pos + 3 + n;
            // A payload that runs past the data is cut to it. The cases below take operands only
            // when declared_end fits, so such an action stays Generic.
            op_end = std::min(len, declared_end);
            op.kind = OpKind::Generic;
            switch (opcode) {
                case 0x87:
                    if (n == 1 && declared_end <= len) {
                        op.kind = OpKind::StoreRegister;
                        // From here on the byte is the register number, no longer the opcode. Any
                        // other payload length leaves the op Generic with its opcode in place.
                        op.byte = d[pos + 3];
                    }
                    break;
                case 0x96:
                    if (declared_end <= len) {
                        // All Pushes of the block share one array of values. An op keeps the index
                        // of its first value and their count, and a refused Push cuts the array
                        // back to this length so that the next one starts clean.
                        const std::size_t first = block.values_.size();
                        if (decode_push(d, pos + 3, declared_end, block.values_)) {
                            op.kind = OpKind::Push;
                            op.operand = static_cast<std::uint32_t>(first);
                            op.operand2 = static_cast<std::uint32_t>(block.values_.size() - first);
                        } else {
                            block.values_.resize(first);
                        }
                    }
                    break;
                case 0x99:
                case 0x9D:
                    if (n == 2 && declared_end <= len) {
                        // The offset counts from the end of the jump. One at 100 takes 5 bytes and
                        // ends at 105, so an offset of -20 leads to 85.
                        const auto offset = static_cast<std::int16_t>(u16_at(d, pos + 3));
                        // Unsigned arithmetic: a target before the data wraps
                        // and is limited to its end.
                        const std::uint64_t target =
                            std::min<std::uint64_t>(static_cast<std::uint64_t>(op_end) +
                                                        static_cast<std::uint64_t>(static_cast<std::int64_t>(offset)),
                                                    len);
                        if (target > kMaxOffset) goto done;
                        op.kind = opcode == 0x99 ? OpKind::Jump : OpKind::If;
                        op.operand = static_cast<std::uint32_t>(target);
                        // The target may lie ahead, where no op exists yet. The byte position
                        // stays in operand, and operand2 gets the op's index once the scan is
                        // over.
                        op.operand2 = kNoOp;
                    }
                    break;
                case 0x8E:
                case 0x9B:
                case 0x8F:
                case 0x94: {
                    // The bodies that follow belong to the action, never to this block.
                    auto blocks = trailing_blocks(d, opcode, pos + 3, n);
                    // Without the size of the bodies there is no telling where the next action
                    // starts, so the block ends before this op.
                    if (!blocks) goto done;
                    op_end = std::min(len, declared_end + *blocks);
                    break;
                }
                default: break;
            }
        }
        // Checked before the op is stored, so that the casts below lose no bits and the array
        // stays within the limit that link_hops needs.
        if (op_end > kMaxOffset || block.ops_.size() >= kMaxOps) break;
        op.start = static_cast<std::uint32_t>(pos);
        op.end = static_cast<std::uint32_t>(op_end);
        block.ops_.push_back(op);
        pos = op_end;
    }
done:
    // Has to run before any index is taken, since it removes ops from the array and moves the
    // later ones down.
    if (params) block.read_params_from_registers(d, *params);
    for (Op& op : block.ops_) {
        op.handler = handler_of(op);
        // Gives kNoOp when no op starts at that position, as after the last op, or for a jump into
        // the middle of an action. link_hops deals with those.
        op.next = block.op_at(op.end);
        if (op.kind == OpKind::Jump || op.kind == OpKind::If) op.operand2 = block.op_at(op.operand);
    }
    // Needs the handlers just set, and must precede fuse, which would otherwise make a
    // StoreRegisterPop of such a store.
    if (params) block.store_through_to_globals(*params);
    // Comes after the parameter pass, which looks for names of kind String, and before fuse, which
    // takes only pooled and Literal values as names.
    block.share_literals(d);
    block.fuse();
    // Must stay last of the passes: until here next and operand2 are indices into ops_, and this
    // turns operand2 of jumps into a distance.
    block.link_hops();
    block.ops_.shrink_to_fit();
    block.values_.shrink_to_fit();
    block.lookups_.shrink_to_fit();
    block.expressions_.shrink_to_fit();
    block.expression_steps_.shrink_to_fit();
    return block;
}

namespace {

// The register of the parameter a Push value names (0: none): a pooled
// string, or a literal of ASCII text (any other literal is left to the
// lookup, which finds the same value).
std::uint8_t param_register_of(std::span<const std::uint8_t> d, const PushValue& v, const ParamRegisters& p) {
    // The result is the position plus one, which leaves 0 free for "no parameter". With parameters
    // a, b, a the name a gives 3 and b gives 2.
    WStr name;
    if (v.kind == PushKind::Constant) {
        if (v.index >= p.pool.size() || !p.pool[v.index].is_string()) return 0;
        name = p.pool[v.index].get_string();
    } else if (v.kind == PushKind::String) {
        // The length is compared with what is left after the start, so that no sum can overflow.
        // reads_params_as passes empty data, but only with pooled names, which don't come here.
        if (v.word > d.size() || v.wide > d.size() - v.word) return 0;
        const auto text = d.subspan(v.word, v.wide);
        if (std::any_of(text.begin(), text.end(), [](std::uint8_t c) { return c == 0 || c >= 0x80; })) return 0;
        name = WStr::from_latin1(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } else {
        return 0;
    }
    // The last of a name is the one the local scope holds.
    for (std::size_t i = p.params.size(); i-- > 0;)
        if (pennon_wstr::ops::str_eq(p.params[i].first, name)) return static_cast<std::uint8_t>(i + 1);
    return 0;
}

}  // namespace

void DecodedBlock::read_params_from_registers(std::span<const std::uint8_t> d, const ParamRegisters& params) {
    // In a Register value index is otherwise unused; 1 marks a register that is read in place of a
    // name. The reads made below get the same mark.
    for (PushValue& v : values_)
        if (v.kind == PushKind::Register && v.small < params.registers_by_name) v.index = 1;
    std::size_t out = 0;
    // Whether the last op kept is a Push that ends with a register read so.
    bool after_read = false;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        // The array is compacted in place: `out` doesn't pass `i`, and the op is copied before its
        // slot may be written.
        Op op = ops_[i];
        bool read = false;
        if (op.kind == OpKind::Push && op.operand2 > 0 && i + 1 < ops_.size()) {
            const Op& get = ops_[i + 1];
            if (get.kind == OpKind::Simple && get.byte == 0x1C && get.start == op.end) {
                PushValue& last = values_[op.operand + op.operand2 - 1];
                const std::uint8_t reg = param_register_of(d, last, params);
                // Noted even when the name is no parameter (0), because with another pool the same
                // index could name one, and reads_params_as has to notice that too.
                if (last.kind == PushKind::Constant) param_pool_reads_.emplace_back(last.index, reg);
                if (reg) {
                    // The name's value is overwritten where it lies, so the Push keeps its count.
                    // Its end moves over the GetVariable, which is then skipped.
                    last = PushValue{PushKind::Register, reg, 1, 0, 0, Value()};
                    op.end = get.end;
                    read = true;
                    ++i;
                }
            }
        }
        // A Push right after such a read joins it, as the Push of a
        // function's registers would hold both (the fused ops expect one).
        Op* prev = out > 0 ? &ops_[out - 1] : nullptr;
        // Joining needs both the bytes and the values to be adjacent, because one op can describe
        // only one unbroken run of each. For `a + 1`, the Push of a, its GetVariable and the Push
        // of 1 become one Push of a register and 1.
        if (after_read && op.kind == OpKind::Push && prev->end == op.start &&
            prev->operand + prev->operand2 == op.operand) {
            prev->operand2 += op.operand2;
            prev->end = op.end;
            // after_read is true whenever this line runs and so stays true: a further Push
            // directly behind joins as well.
            after_read = read || after_read;
            continue;
        }
        ops_[out++] = op;
        after_read = read;
    }
    ops_.resize(out);
}

void DecodedBlock::store_through_to_globals(const ParamRegisters& params) {
    for (Op& op : ops_) {
        if (op.handler != OpHandler::StoreRegister) continue;
        for (std::uint8_t r = 0; r < params.own_register_of.size(); ++r) {
            // A 0 in the table means that r has no such register, so a store to register 0 keeps
            // its plain handler.
            if (params.own_register_of[r] == 0 || params.own_register_of[r] != op.byte) continue;
            // Never fused: every store of it reaches this handler.
            op.handler = OpHandler::StoreRegisterGlobal;
            // The byte goes on naming the register stored to; operand, which a StoreRegister does
            // not use otherwise, tells the handler which table entry matched.
            op.operand = r;
        }
    }
}

bool DecodedBlock::reads_params_as(const ParamRegisters& params) const {
    // Only pooled names are asked again, since their text comes from params.pool, while a
    // literal's text lies in the bytes decoded. A name that was no parameter and now is one fails
    // the test just like the reverse.
    for (const auto& [index, reg] : param_pool_reads_) {
        const PushValue v{PushKind::Constant, 0, index, 0, 0, Value()};
        if (param_register_of({}, v, params) != reg) return false;
    }
    return true;
}

// The loops build on each other: comparisons and stores are fused first, because the Push patterns
// look for those fused handlers. Patterns are matched on the handlers of the following ops, and
// only the first op of a match is changed.
void DecodedBlock::fuse() {
    // A missing successor counts as Generic, which no pattern asks for. A match on any other
    // handler therefore also shows that op.next is a real index.
    auto next_handler = [&](const Op& op) { return op.next == kNoOp ? OpHandler::Generic : ops_[op.next].handler; };
    // The arithmetic the fused ops do on numbers: every two-number operation
    // whose result is a number (Divide has a text result before SWF 5).
    auto arith_after = [&](const Op& op) {
        // Says whether the next op is an arithmetic one; the callers pass the Push or the
        // GetVariable right before it.
        if (op.next == kNoOp) return false;
        const Op& n = ops_[op.next];
        return n.handler == OpHandler::Add2 || n.handler == OpHandler::Subtract || n.handler == OpHandler::Multiply ||
               (n.handler == OpHandler::NumberOp && n.byte != 0x0D);
    };
    for (Op& op : ops_) {
        if (op.handler == OpHandler::Less2 || op.handler == OpHandler::Greater) {
            const OpHandler after = next_handler(op);
            if (after == OpHandler::If) op.handler = OpHandler::CompareIf;
            else if (after == OpHandler::Not && next_handler(ops_[op.next]) == OpHandler::If)
                op.handler = OpHandler::CompareNotIf;
        }
    }
    // Done before the next loop, which recognises a register step by this fused store.
    for (Op& op : ops_) {
        if (op.handler == OpHandler::StoreRegister && next_handler(op) == OpHandler::Pop)
            op.handler = OpHandler::StoreRegisterPop;
    }
    for (Op& op : ops_) {
        if (op.handler != OpHandler::Push || op.operand2 != 1 || values_[op.operand].kind != PushKind::Register)
            continue;
        const OpHandler step = next_handler(op);
        if (step != OpHandler::Increment && step != OpHandler::Decrement) continue;
        // This is the Increment or Decrement; the StoreRegister is the op after it. `i++` on
        // register 3 is Push r3, Increment, StoreRegister 3, Pop, and the stored register must
        // equal the pushed one, or it would be `j = i + 1`.
        const Op& store = ops_[op.next];
        if (next_handler(store) == OpHandler::StoreRegisterPop && ops_[store.next].byte == values_[op.operand].small)
            op.handler = OpHandler::RegisterStep;
    }
    // Names the fused handlers read: pooled or literal strings.
    auto is_name = [](const PushValue& v) { return v.kind == PushKind::Constant || v.kind == PushKind::Literal; };
    // Operands the fused handlers read without pushing them.
    auto operand = [](const PushValue& v) {
        return v.kind == PushKind::Register || v.kind == PushKind::Int || v.kind == PushKind::Double ||
               v.kind == PushKind::Constant;
    };
    // What a compare chain compares without pushing it.
    auto equality_operand = [&](const PushValue& v) {
        return operand(v) || v.kind == PushKind::Literal || v.kind == PushKind::Null || v.kind == PushKind::Undefined;
    };
    // Matches Equals2 (0x49) or StrictEquals (0x66) followed by If, with or without a Not in
    // between.
    auto equality_if = [&](const Op& op) {
        if (op.next == kNoOp) return false;
        const Op& eq = ops_[op.next];
        if (eq.handler != OpHandler::Simple || (eq.byte != 0x49 && eq.byte != 0x66)) return false;
        const OpHandler after = next_handler(eq);
        return after == OpHandler::If || (after == OpHandler::Not && next_handler(ops_[eq.next]) == OpHandler::If);
    };
    // The first pattern that fits wins and the rest are skipped, so the order of the tests decides
    // where several would match. Each op's successors lie later in the array and still have the
    // handlers that the earlier loops left.
    for (Op& op : ops_) {
        if (op.handler != OpHandler::Push || op.operand2 == 0) continue;
        const OpHandler after = next_handler(op);
        const PushValue& last = values_[op.operand + op.operand2 - 1];
        // With one value pushed, the other side is already on the stack and can't be checked here;
        // with two or more, both sides must be kinds that the handler reads directly.
        if (equality_if(op) && equality_operand(last) &&
            (op.operand2 == 1 || equality_operand(values_[op.operand + op.operand2 - 2]))) {
            op.handler = OpHandler::PushEqualsIf;
            continue;
        }
        if (after == OpHandler::Return) {
            op.handler = OpHandler::PushReturn;
            continue;
        }
        if (after == OpHandler::GetVariable && is_name(last)) {
            op.handler = OpHandler::PushGet;
            const PushValue& first = values_[op.operand];
            if (op.operand2 == 1 && arith_after(ops_[op.next])) op.handler = OpHandler::PushGetArith;
            if (op.operand2 == 2 && first.kind == PushKind::Register && arith_after(ops_[op.next]))
                op.handler = OpHandler::PushRegisterGetArith;
            // `n++` pushes its name twice, then has GetVariable, Increment and SetVariable. Equal
            // kind and index mean equal names: the same pool slot, or the same literal slot after
            // share_literals.
            if (op.operand2 == 2 && is_name(first) && first.kind == last.kind && first.index == last.index) {
                const Op& get = ops_[op.next];
                const OpHandler step = next_handler(get);
                if ((step == OpHandler::Increment || step == OpHandler::Decrement) &&
                    next_handler(ops_[get.next]) == OpHandler::SetVariable)
                    op.handler = OpHandler::VariableStep;
            }
            continue;
        }
        // The object must be a register directly below the member's name. Further values may lie
        // under them in the same Push.
        if (after == OpHandler::GetMember && op.operand2 >= 2 &&
            values_[op.operand + op.operand2 - 2].kind == PushKind::Register &&
            (is_name(last) || last.kind == PushKind::Register)) {
            op.handler = OpHandler::PushGetMember;
            continue;
        }
        // The receiver a register pushed first, or the value on top (a
        // `this` read by name before).
        if (after == OpHandler::SetMember &&
            ((op.operand2 == 3 && values_[op.operand].kind == PushKind::Register) || op.operand2 == 2) &&
            is_name(values_[op.operand + op.operand2 - 2]) && operand(last)) {
            op.handler = op.operand2 == 3 ? OpHandler::PushSetMember : OpHandler::PushSetMemberTop;
            continue;
        }
        if (after == OpHandler::GetMember && op.operand2 == 1 && is_name(last)) {
            op.handler = OpHandler::PushNameMember;
            continue;
        }
        // Only the right side is pushed here, and the left one is on the stack already. The case
        // with both sides in one Push comes further down.
        if (op.operand2 == 1 && (after == OpHandler::CompareIf || after == OpHandler::CompareNotIf) && operand(last)) {
            op.handler = OpHandler::PushBranch;
            continue;
        }
        // x & 7, n - 1, i % 7: the right operand pushed alone.
        if (op.operand2 == 1 && arith_after(op) && operand(last)) {
            op.handler = OpHandler::PushArith;
            continue;
        }
        // What follows reads the value below the last one, so a Push of fewer than two values must
        // not get there.
        if (op.operand2 < 2) continue;
        const PushValue& before = values_[op.operand + op.operand2 - 2];
        // The function's name lies on top and the argument count below it, which has to be an
        // integer in the code itself.
        if (after == OpHandler::CallFunction) {
            if (is_name(last) && before.kind == PushKind::Int) op.handler = OpHandler::PushCall;
        } else if (after == OpHandler::CallMethod) {
            // An undefined method name over a register is the shape of a super(...) call, whose
            // receiver is called itself and not one of its members.
            if (before.kind == PushKind::Register && last.kind == PushKind::Undefined)
                op.handler = OpHandler::PushSuperCall;
        } else if (arith_after(op)) {
            if (operand(last) && operand(before)) op.handler = OpHandler::PushArith;
        } else if (after == OpHandler::CompareIf || after == OpHandler::CompareNotIf) {
            if (operand(last) && operand(before)) op.handler = OpHandler::PushBranch;
        }
    }
    // A loop's condition on a timeline variable: the read and the comparison
    // with the pushed operand as one.
    for (Op& op : ops_) {
        // A loop of its own, because the PushBranch behind the read lies further on and gets its
        // handler only during the loop above.
        if (op.handler != OpHandler::PushGet || op.operand2 != 1) continue;
        const Op& get = ops_[op.next];
        if (next_handler(get) == OpHandler::PushBranch && ops_[get.next].operand2 == 1)
            op.handler = OpHandler::PushGetBranch;
    }
    for (Op& op : ops_) {
        if (op.handler != OpHandler::PushGet || op.operand2 != 2 || !is_name(values_[op.operand])) continue;
        const Op& get = ops_[op.next];
        if (next_handler(get) != OpHandler::PushGetArith) continue;
        // For `a = b + c` the first Push holds a and b. From its GetVariable the chain goes to the
        // Push of c, the GetVariable of c and the arithmetic. PushGetArith has already shown that
        // these exist.
        const Op& arith = ops_[ops_[ops_[get.next].next].next];
        if (next_handler(arith) == OpHandler::SetVariable) op.handler = OpHandler::VariableArith;
    }
    // Runs after the patterns above because it starts only at ops they have marked and finds a
    // condition by its CompareIf or CompareNotIf.
    fuse_expressions();
}

// Tries to read one whole statement from op `first` on by following its stack without running it.
// On success `out` describes the statement and its steps are appended to `steps`.
bool DecodedBlock::expression_at(std::uint32_t first, Ending ending, Expression& out,
                                 std::vector<ExpressionStep>& steps) const {
    const bool to_name = ending == Ending::Name;
    const bool to_member = ending == Ending::Member;
    // The statement's stack as the decoder sees it: each entry a pushed value
    // not yet taken (its Operand step is the last one made while it is on
    // top) or a number made by the steps; the target name lies below them.
    struct Entry {
        bool pushed;
        std::uint32_t value;
    };
    Entry stack[Expression::kMaxDepth];
    std::uint32_t depth = 0;
    const std::size_t first_step = steps.size();
    auto fail = [&] {
        // Takes back the steps this attempt appended, so that the caller can try the next ending
        // on the same array.
        steps.resize(first_step);
        return false;
    };
    // The numbers above the target name, or the target register and name
    // (none before they are pushed: a Push of no values may come first).
    const std::uint32_t below = to_name ? 1 : to_member ? 2 : 0;
    // Slots count from above the target. In `a = b + 1` the name a has no slot, b gets slot 0 and
    // 1 gets slot 1, and the Add leaves its sum in slot 0.
    auto numbers = [&] { return depth - std::min(depth, below); };
    // A pushed value taken as a number: a register, an integer, a double, a
    // pooled value (a number or not, checked as it runs).
    auto number_operand = [&](const Entry& e) {
        // An entry not marked as pushed is the result of earlier steps, such as a sum or a
        // variable read.
        if (!e.pushed) return true;
        const PushKind kind = values_[e.value].kind;
        return kind == PushKind::Register || kind == PushKind::Int || kind == PushKind::Double ||
               kind == PushKind::Constant;
    };
    auto is_name = [&](std::uint32_t v) {
        return values_[v].kind == PushKind::Constant || values_[v].kind == PushKind::Literal;
    };
    std::uint32_t k = first;
    std::uint32_t actions = 0;
    for (;;) {
        // The limits keep a statement small: at most 64 actions, to which the endings add one or
        // two, so the count fits its eight bits.
        if (k == kNoOp || actions >= 64 || steps.size() - first_step >= 32) return fail();
        const Op& o = ops_[k];
        ++actions;
        // Most tests below use the plain handler, because the ops of the statement may have been
        // fused already. Only the Branch ending looks at o.handler, as it wants the fused
        // comparison.
        const OpHandler base = handler_of(o);
        if (base == OpHandler::Push) {
            for (std::uint32_t i = 0; i < o.operand2; ++i) {
                const std::uint32_t v = o.operand + i;
                if (depth == Expression::kMaxDepth) return fail();
                if (to_name && depth == 0) {
                    // The target has to be the first value of the first Push. A value that meets
                    // an empty stack later belongs to some other statement.
                    if (k != first || i != 0 || !is_name(v)) return fail();
                    out.target = v;
                    stack[depth++] = Entry{false, v};
                    continue;
                }
                // r.name = <expr>: the register and the name open the first Push.
                if (to_member && depth < 2) {
                    // With i equal to depth, the register must be value 0 and the name value 1 of
                    // the first Push.
                    if (k != first || i != depth) return fail();
                    if (depth == 0) {
                        if (values_[v].kind != PushKind::Register) return fail();
                        out.reg = values_[v].small;
                        out.registers = std::max<std::uint8_t>(out.registers, values_[v].small + 1);
                    } else {
                        if (!is_name(v)) return fail();
                        out.target = v;
                    }
                    stack[depth++] = Entry{false, v};
                    continue;
                }
                stack[depth++] = Entry{true, v};
                steps.push_back(operand_step(values_[v]));
                // Set after the entry is on the stack, so numbers() already counts it and the slot
                // is its own.
                steps.back().slot = static_cast<std::uint8_t>(numbers() - 1);
                // registers ends up as the highest register used plus one: reads of registers 2
                // and 5 give 6.
                if (values_[v].kind == PushKind::Register)
                    out.registers = std::max<std::uint8_t>(out.registers, values_[v].small + 1);
            }
        } else if (base == OpHandler::GetVariable) {
            // Asking for at least one number above the target keeps the target's own name from
            // being taken as the variable to read.
            if (numbers() < 1 || !stack[depth - 1].pushed || !is_name(stack[depth - 1].value)) return fail();
            const std::uint32_t name = stack[depth - 1].value;
            out.names = true;
            // The name is on top and was pushed last, so steps.back() is its step. It is rewritten
            // in place as the read, in the same slot, with the op's lookup entry.
            const std::uint8_t slot = steps.back().slot;
            steps.back() =
                values_[name].kind == PushKind::Constant
                    ? ExpressionStep{ExpressionStepKind::PooledVariable, slot, 0, values_[name].index, o.operand}
                    : ExpressionStep{ExpressionStepKind::LiteralVariable, slot, 0, name, o.operand};
            stack[depth - 1].pushed = false;
        } else if (base == OpHandler::GetMember) {
            // r.name: the register's step reads the member.
            if (numbers() < 2) return fail();
            const Entry& key = stack[depth - 1];
            const Entry& object = stack[depth - 2];
            if (!key.pushed || !is_name(key.value) || !object.pushed ||
                values_[object.value].kind != PushKind::Register)
                return fail();
            // Two steps become one: the name's step goes and the register's step turns into the
            // member read. For r1.x that leaves one Member step in the slot r1 had.
            steps.pop_back();
            ExpressionStep& read = steps.back();
            read = ExpressionStep{ExpressionStepKind::Member, read.slot, values_[object.value].small, key.value,
                                  o.operand};
            --depth;
            stack[depth - 1].pushed = false;
            out.members = true;
        } else if (base == OpHandler::Add2 || base == OpHandler::Subtract || base == OpHandler::Multiply ||
                   (base == OpHandler::NumberOp && o.byte != 0x0D)) {
            if (numbers() < 2 || !number_operand(stack[depth - 1]) || !number_operand(stack[depth - 2])) return fail();
            // The two operands give way to one result in the lower slot. The depth is lowered
            // first, so the step made below names that slot.
            --depth;
            stack[depth - 1].pushed = false;
            steps.push_back(ExpressionStep{arith_step(o.byte), static_cast<std::uint8_t>(numbers() - 1)});
        } else if (base == OpHandler::Increment || base == OpHandler::Decrement) {
            if (numbers() < 1 || !number_operand(stack[depth - 1])) return fail();
            stack[depth - 1].pushed = false;
            steps.push_back(ExpressionStep{
                base == OpHandler::Increment ? ExpressionStepKind::Increment : ExpressionStepKind::Decrement,
                static_cast<std::uint8_t>(numbers() - 1)});
        } else if (to_name && base == OpHandler::SetVariable) {
            // Exactly the name and one number may be left. A deeper stack would mean values that
            // the statement leaves behind, which the expression has no place for.
            if (depth != 2 || !number_operand(stack[1])) return fail();
            out.target_cache = o.operand;
            out.names = true;
            out.last = k;
            break;
        } else if (to_member && base == OpHandler::SetMember) {
            // Register, name and one number, by the same rule.
            if (depth != 3 || !number_operand(stack[2])) return fail();
            out.to_member = true;
            out.target_cache = o.operand;
            // Never one of a run of held statements: those store no members.
            out.members = true;
            out.last = k;
            break;
        } else if (ending == Ending::Branch &&
                   (o.handler == OpHandler::CompareIf || o.handler == OpHandler::CompareNotIf)) {
            // No target lies below here, so both stack entries are the sides of the comparison.
            if (depth != 2 || !number_operand(stack[0]) || !number_operand(stack[1])) return fail();
            out.branch = true;
            out.compare = o.byte;
            out.negated = o.handler == OpHandler::CompareNotIf;
            // `last` has to be the If, because link_expressions takes both ways out from it: one
            // op on, or two with a Not. The check that follows makes sure that these ops really
            // are neighbours.
            const std::uint32_t if_op = out.negated ? k + 2 : k + 1;
            if (o.next != k + 1 || (out.negated && ops_[k + 1].next != k + 2)) return fail();
            out.last = if_op;
            actions += out.negated ? 2 : 1;
            break;
        } else if (ending == Ending::Register && base == OpHandler::StoreRegister && o.next != kNoOp &&
                   handler_of(ops_[o.next]) == OpHandler::Pop) {
            // The Pop matters: StoreRegister leaves its value on the stack, and only with the Pop
            // does the statement end with nothing left over.
            if (depth != 1 || !number_operand(stack[0])) return fail();
            out.to_register = true;
            out.reg = o.byte;
            out.last = o.next;
            ++actions;
            break;
        } else {
            return fail();
        }
        // The ops of a statement lie one after the other.
        if (o.next != k + 1) return fail();
        k = o.next;
    }
    // Worth one op: more than the fused pairs already make of it.
    if (out.last - first < 3) return fail();
    // The End step closes this expression's run in the shared array, and the member test below
    // counts it: one read, one operand, one operation and End make 4.
    steps.push_back(ExpressionStep{ExpressionStepKind::End});
    // A member is stored only from `s.name + k` (or - k; k a number or a
    // register, as a method's `this.n = this.n + x`): a longer expression
    // on the statement's own stack, then its store, is no faster than the
    // ops.
    if (to_member && (steps.size() - first_step != 4 || steps[first_step].kind != ExpressionStepKind::Member ||
                      (steps[first_step + 1].kind != ExpressionStepKind::Number &&
                       steps[first_step + 1].kind != ExpressionStepKind::Register) ||
                      (steps[first_step + 2].kind != ExpressionStepKind::Add &&
                       steps[first_step + 2].kind != ExpressionStepKind::Subtract)))
        return fail();
    out.first_step = static_cast<std::uint32_t>(first_step);
    out.actions = static_cast<std::uint8_t>(actions);
    return true;
}

void DecodedBlock::fuse_expressions() {
    // Every op is tried as a start, since a jump may enter at any statement. Endings are tried in
    // turn, and the first that fits is kept.
    for (std::uint32_t i = 0; i < ops_.size(); ++i) {
        Op& op = ops_[i];
        // A loop's condition, its step and `a = b + c`, which other fused ops
        // take whole, are statements too (their ops the fallback), so that a loop of held
        // statements runs as one.
        if (op.handler != OpHandler::Push && op.handler != OpHandler::PushGet && op.handler != OpHandler::PushArith &&
            op.handler != OpHandler::PushGetMember && op.handler != OpHandler::PushBranch &&
            op.handler != OpHandler::PushGetBranch && op.handler != OpHandler::VariableStep &&
            op.handler != OpHandler::RegisterStep && op.handler != OpHandler::VariableArith)
            continue;
        Expression e;
        if (!expression_at(i, Ending::Name, e, expression_steps_) &&
            !expression_at(i, Ending::Register, e, expression_steps_) &&
            !expression_at(i, Ending::Branch, e, expression_steps_) &&
            !expression_at(i, Ending::Member, e, expression_steps_))
            continue;
        // r = a + b from one Push: the fused Push and arithmetic store it
        // themselves, in fewer steps.
        if (op.handler == OpHandler::PushArith && e.to_register && e.last - i == 3) {
            // The four ops are Push, arithmetic, StoreRegister and Pop. The steps just appended
            // are dropped again, as no expression will point to them.
            expression_steps_.resize(e.first_step);
            continue;
        }
        // The earlier handler is kept beside the new one, so the op can go back to it; the loop
        // below that reverts ops relies on this.
        op.fallback = op.handler;
        op.handler = OpHandler::Expression;
        op.expression = static_cast<std::uint32_t>(expressions_.size());
        expressions_.push_back(e);
    }
    // Links can point forwards and backwards, so they are made once every expression has its
    // handler and index.
    link_expressions();
    // A loop's condition, step or `a = b + c` outside a loop of statements
    // keeps its fused op, which takes it in fewer steps.
    bool reverted = false;
    for (std::uint32_t i = 0; i < expressions_.size(); ++i) {
        Expression& e = expressions_[i];
        // Marks the expressions that can reach themselves again through links, which are the ones
        // that make up a loop.
        e.cycle = leads_back(i, i, 0);
    }
    for (Op& op : ops_) {
        if (op.handler != OpHandler::Expression || expressions_[op.expression].cycle) continue;
        const OpHandler f = op.fallback;
        if (f == OpHandler::PushBranch || f == OpHandler::PushGetBranch || f == OpHandler::VariableStep ||
            f == OpHandler::RegisterStep || f == OpHandler::VariableArith) {
            // Whatever lies on a loop was marked together with the rest of that loop, so taking
            // back unmarked ones breaks none. The entry stays in expressions_, with no op pointing
            // to it.
            op.handler = f;
            op.fallback = OpHandler::Generic;
            reverted = true;
        }
    }
    // Some links may still name an op that has just been reverted, so all of them are made anew
    // from the present handlers.
    if (reverted) link_expressions();
}

void DecodedBlock::link_expressions() {
    for (Expression& e : expressions_) {
        const Op& last = ops_[e.last];
        // For a branch, `after` is the way on when the If is not taken and `taken` its target.
        // operand2 of the If still holds an op index here.
        e.after = link_from(last.next, last.end);
        if (e.branch) e.taken = link_from(last.operand2, last.operand);
    }
}

bool DecodedBlock::leads_back(std::uint32_t from, std::uint32_t to, int depth) const {
    // The bound finds loops of up to nine statements, and it also ends the search when it runs
    // into a loop that does not contain `to`.
    if (depth > 8) return false;
    const Expression& e = expressions_[from];
    for (const Expression::Link* link : {&e.after, &e.taken}) {
        if (link == &e.taken && !e.branch) continue;
        if (link->expression == kNoOp) continue;
        if (link->expression == to || leads_back(link->expression, to, depth + 1)) return true;
    }
    return false;
}

Expression::Link DecodedBlock::link_from(std::uint32_t first, std::size_t pos) const {
    Expression::Link link{first, kNoOp, kNoOp, 0, pos};
    std::uint32_t k = first;
    // (A few Jumps at most: a cycle of them leads nowhere.)
    while (k != kNoOp && ops_[k].handler == OpHandler::Jump && link.jumps < 4) {
        // The Jump's operand2 is still an index at this point; after link_hops it would be a
        // distance.
        k = ops_[k].operand2;
        ++link.jumps;
    }
    // A statement that stores a member is not linked to, so a chain ends before it. The link then
    // has kNoOp for k and expression but still holds the first op and the position.
    if (k != kNoOp && ops_[k].handler == OpHandler::Expression && !expressions_[ops_[k].expression].to_member) {
        link.k = k;
        link.expression = ops_[k].expression;
    }
    return link;
}

void DecodedBlock::share_literals(std::span<const std::uint8_t> d) {
    // As the action loop interns them: ASCII of up to 64 bytes (the same
    // string in every version).
    constexpr std::size_t kInterned = 64;
    std::unordered_map<std::string_view, std::uint16_t> slots;
    // The map's keys point into the movie's bytes, not to copies; it lives only for this call,
    // during which `d` stays valid.
    for (PushValue& v : values_) {
        if (v.kind != PushKind::String || v.wide > kInterned) continue;
        const std::string_view text(reinterpret_cast<const char*>(d.data()) + v.word, v.wide);
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        auto it = slots.find(text);
        if (it == slots.end()) {
            // Slots are 16 bits wide. When they run out, a new text stays a plain String, while
            // texts that already have a slot still share it.
            if (literals_.size() >= 0xFFFF) continue;
            it = slots.emplace(text, static_cast<std::uint16_t>(literals_.size())).first;
            literals_.emplace_back();
        }
        // Position and length remain in the value, so the text can still be read from the data.
        // Pushing "x" twice gives both values the same index and makes one entry in literals_.
        v.kind = PushKind::Literal;
        v.index = it->second;
    }
}

// A binary search, which needs the ops sorted by start; the scan and the parameter pass both keep
// that order. With ops at 10, 15 and 16, position 15 gives 1 and position 12 gives kNoOp.
std::uint32_t DecodedBlock::op_at(std::size_t pos) const {
    if (pos > kMaxOffset) return kNoOp;
    const auto ops = this->ops();
    auto it = std::lower_bound(ops.begin(), ops.end(), pos, [](const Op& op, std::size_t p) { return op.start < p; });
    if (it == ops.end() || it->start != pos) return kNoOp;
    return static_cast<std::uint32_t>(it - ops.begin());
}

void DecodedBlock::link_hops() {
    // Taken before anything is appended, so stop ops get the indices from here up: with 10 ops the
    // first is 10, the next 11.
    const auto count = static_cast<std::int64_t>(ops_.size());
    // Each position no op starts at gets a stop op of its own after the ops,
    // which holds it (the loop then carries no position of its own).
    std::unordered_map<std::uint32_t, std::int64_t> stop_at;
    std::vector<std::uint32_t> stop_positions;
    const auto stop_of = [&](std::uint32_t pos) {
        // Ops that lead to the same position share one stop op, because emplace leaves an existing
        // entry alone.
        const auto [it, added] = stop_at.emplace(pos, count + static_cast<std::int64_t>(stop_positions.size()));
        if (added) stop_positions.push_back(pos);
        return it->second;
    };
    for (std::int64_t i = 0; i < count; ++i) {
        Op& op = ops_[i];
        const auto hop = [&](std::uint32_t to, std::uint32_t pos) {
            // A hop is the signed distance in bytes from this op to the next, so from op 3 to op 7
            // it is 4 * sizeof(Op), and a loop's jump back is negative.
            return static_cast<std::int32_t>(((to == kNoOp ? stop_of(pos) : to) - i) *
                                             static_cast<std::int64_t>(sizeof(Op)));
        };
        op.hop = hop(op.next, op.end);
        // The signed distance is kept in an unsigned field, bit for bit, so a reader has to
        // convert it back to a signed number.
        if (op.kind == OpKind::Jump || op.kind == OpKind::If)
            op.operand2 = static_cast<std::uint32_t>(hop(op.operand2, op.operand));
    }
    // Appended only now: growing ops_ during the loop above could move the array while `op` still
    // refers into it.
    for (const std::uint32_t pos : stop_positions) {
        Op& stop = ops_.emplace_back();
        stop.start = stop.end = pos;
    }
    // One more default op closes the array, so even an empty block has an op; stops_ counts it
    // along with the others.
    ops_.emplace_back();
    stops_ = stop_positions.size() + 1;
}

std::size_t DecodedCache::KeyHash::operator()(const Key& k) const {
    // 64-bit FNV-1a over the three words.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&](std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            h ^= (word >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    };
    // The address alone is not enough, since one movie holds many bodies and a range may start
    // where another does.
    mix(reinterpret_cast<std::uintptr_t>(k.data));
    mix(k.start);
    mix(k.end);
    return static_cast<std::size_t>(h);
}

// With decode_now false, a first request only records the range and returns null. The next request
// for it decodes, so code asked for once costs no decoding.
std::shared_ptr<const DecodedBlock> DecodedCache::get(const SharedBytes& data, std::size_t start, std::size_t end,
                                                      bool decode_now) {
    const Key key{data->data(), start, end};
    if (!map_.empty()) {
        auto found = map_.find(key);
        // An entry whose movie is gone never serves a new movie at the same address.
        if (found != map_.end() && !found->second.movie.expired() && found->second.movie.lock() == data) {
            Entry& entry = found->second;
            if (!entry.block)
                entry.block = std::make_shared<const DecodedBlock>(DecodedBlock::decode(*data, start, end));
            return entry.block;
        }
        // Entries refer to their movie weakly and so outlive it. They are swept when the map
        // reaches the threshold, which then becomes twice what is left but at least 4096: 3000
        // survivors give 6000.
        if (map_.size() >= sweep_threshold_) {
            std::erase_if(map_, [](const auto& kv) { return kv.second.movie.expired(); });
            sweep_threshold_ = std::max<std::size_t>(4096, 2 * map_.size());
        }
    } else if (sweep_threshold_ == 0) {
        // Set with the first entry, so the threshold is above zero whenever the branch above
        // compares with it.
        sweep_threshold_ = 4096;
    }
    std::shared_ptr<const DecodedBlock> block;
    if (decode_now) block = std::make_shared<const DecodedBlock>(DecodedBlock::decode(*data, start, end));
    // Also replaces a stale entry at the same address. A block already handed out stays alive
    // through its shared pointer.
    map_.insert_or_assign(key, Entry{data, block});
    return block;
}

// Unlike get, this decodes at once and returns a block each time. One block is kept per range:
// when the pool now gives its names other registers, the new block takes the place of the old.
std::shared_ptr<const DecodedBlock> DecodedCache::get_with_params(const SharedBytes& data, std::size_t start,
                                                                  std::size_t end, const ParamRegisters& params) {
    const Key key{data->data(), start, end};
    if (auto found = param_map_.find(key); found != param_map_.end()) {
        const Entry& entry = found->second;
        if (!entry.movie.expired() && entry.movie.lock() == data && entry.block->reads_params_as(params))
            return entry.block;
    } else if (param_map_.size() >= 4096) {
        std::erase_if(param_map_, [](const auto& kv) { return kv.second.movie.expired(); });
    }
    auto block = std::make_shared<const DecodedBlock>(DecodedBlock::decode(*data, start, end, &params));
    param_map_.insert_or_assign(key, Entry{data, block});
    return block;
}

const std::array<std::optional<swf::avm1::types::Action>, 128>& simple_actions() {
    // A function-local static: built once, safely when several players start together.
    static const auto table = [] {
        std::array<std::optional<swf::avm1::types::Action>, 128> t;
        for (unsigned byte = 0; byte < 128; ++byte) {
            // Each byte is read as an action of its own, which suits opcodes below 0x80 as they
            // have no payload. Failed and Unknown ones stay empty, and decode makes Generic ops of
            // them.
            const std::uint8_t one[1] = {static_cast<std::uint8_t>(byte)};
            swf::avm1::read::Reader reader(one, 10);
            auto action = reader.read_action();
            if (action && action->kind != swf::avm1::types::ActionKind::Unknown) t[byte] = std::move(*action);
        }
        return t;
    }();
    return table;
}

namespace runtime {

void skip_actions(swf::avm1::read::Reader& reader, std::uint8_t count) {
    // A read that fails is logged and still counts as one of `count`, so the loop ends after a
    // fixed number of tries.
    for (unsigned i = 0; i < count; ++i) {
        auto action = reader.read_action();
        if (!action) PENNON_WARN("pennon_core::avm1::runtime", "Couldn't skip action: {}", action.error().to_string());
    }
}

}  // namespace runtime

}  // namespace pennon_core::avm1
