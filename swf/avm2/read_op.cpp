// The instruction decoder: one table lookup on the opcode byte, then the
// operands of its shape.
#include <array>

#include "swf/avm2/read.hpp"

namespace swf::avm2::read {
namespace {

using namespace types;

// Names the operand layout that follows an opcode byte and the operand type built from it. Some
// shapes read the same bytes and differ only in the result: StringIndex, PushString and DebugFile
// each read one string index, but yield different operand types.
enum class Shape : std::uint8_t {
    Illegal,
    ShortGetLocal,
    ShortSetLocal,
    None,
    MultinameIndex,
    StringIndex,
    PushString,
    PushInt,
    PushUint,
    PushDouble,
    PushNamespace,
    DebugFile,
    MethodIndex,
    ClassIndex,
    ExceptionIndex,
    U32Index,
    Line,
    Args,
    MultinameCall,
    StaticCall,
    MethodCall,
    Branch,
    LookupSwitch,
    PushByte,
    PushShort,
    ScopeObject,
    HasNext2,
    Debug,
};

// The defaults matter: an opcode byte that nothing assigns keeps Shape::Illegal, so read_op
// rejects it instead of decoding it as Nop.
struct Entry {
    OpKind kind = OpKind::Nop;
    Shape shape = Shape::Illegal;
};

// Starts with 256 illegal entries, lets the opcode list overwrite the bytes it names, then adds
// the eight short register forms in a loop.
constexpr std::array<Entry, 256> make_table() {
    std::array<Entry, 256> table{};
#define SWF_AVM2_X(byte, mnemonic, kind, shape) table[byte] = Entry{OpKind::kind, Shape::shape};
    SWF_AVM2_OPS(SWF_AVM2_X)
#undef SWF_AVM2_X
    for (unsigned i = 0; i < 4; ++i) {
        // The register number is part of the opcode here: 0xD0 to 0xD3 read registers 0 to 3, and
        // 0xD4 to 0xD7 write them.
        table[0xD0 + i] = Entry{OpKind::GetLocal, Shape::ShortGetLocal};
        table[0xD4 + i] = Entry{OpKind::SetLocal, Shape::ShortSetLocal};
    }
    return table;
}

// Built at compile time. With 256 entries, an index of type uint8_t can't fall outside it.
constexpr std::array<Entry, 256> kTable = make_table();

// Names the alternative of Operands by type, so no implicit conversion can choose another one.
template <class T>
Op make(OpKind kind, T operands) {
    return Op{kind, Operands(std::in_place_type<T>, std::move(operands))};
}

}  // namespace

// A failed operand read returns at once and doesn't rewind: the opcode byte and the operands
// before it stay consumed. A caller that wants to retry must keep its own position.
Result<Op> Reader::read_op() {
    const std::uint8_t byte = PENNON_TRY(read_u8());
    const Entry entry = kTable[byte];
    const OpKind kind = entry.kind;
    switch (entry.shape) {
        case Shape::Illegal: return std::unexpected(AbcParseError(AbcParseError::IllegalOpcode{byte}));
        // Byte 0xD2 gives register 0xD2 - 0xD0 = 2, with no further byte read.
        case Shape::ShortGetLocal: return make(kind, op::U32Index{std::uint32_t{byte} - 0xD0u});
        case Shape::ShortSetLocal: return make(kind, op::U32Index{std::uint32_t{byte} - 0xD4u});
        case Shape::None: return Op{kind, op::None{}};
        case Shape::MultinameIndex: return make(kind, op::MultinameIndex{PENNON_TRY(read_index<Multiname>())});
        case Shape::StringIndex: return make(kind, op::StringIndex{PENNON_TRY(read_index<String>())});
        case Shape::PushString: return make(kind, op::PushString{PENNON_TRY(read_index<String>())});
        case Shape::PushInt: return make(kind, op::PushInt{PENNON_TRY(read_index<std::int32_t>())});
        case Shape::PushUint: return make(kind, op::PushUint{PENNON_TRY(read_index<std::uint32_t>())});
        case Shape::PushDouble: return make(kind, op::PushDouble{PENNON_TRY(read_index<double>())});
        case Shape::PushNamespace: return make(kind, op::PushNamespace{PENNON_TRY(read_index<Namespace>())});
        case Shape::DebugFile: return make(kind, op::DebugFile{PENNON_TRY(read_index<String>())});
        case Shape::MethodIndex: return make(kind, op::MethodIndex{PENNON_TRY(read_index<Method>())});
        case Shape::ClassIndex: return make(kind, op::ClassIndex{PENNON_TRY(read_index<Class>())});
        case Shape::ExceptionIndex: return make(kind, op::ExceptionIndex{PENNON_TRY(read_index<Exception>())});
        case Shape::U32Index: return make(kind, op::U32Index{PENNON_TRY(read_u30())});
        case Shape::Line: return make(kind, op::Line{PENNON_TRY(read_u30())});
        case Shape::Args: return make(kind, op::Args{PENNON_TRY(read_u30())});
        case Shape::MultinameCall: {
            const auto index = PENNON_TRY(read_index<Multiname>());
            return make(kind, op::MultinameCall{index, PENNON_TRY(read_u30())});
        }
        case Shape::StaticCall: {
            const auto index = PENNON_TRY(read_index<Method>());
            return make(kind, op::StaticCall{index, PENNON_TRY(read_u30())});
        }
        case Shape::MethodCall: {
            // Unlike StaticCall, the index stays a plain number, not an Index into the method
            // table.
            const std::uint32_t index = PENNON_TRY(read_u30());
            return make(kind, op::MethodCall{index, PENNON_TRY(read_u30())});
        }
        // The offset is kept as read, relative to the end of this instruction.
        case Shape::Branch: return make(kind, op::Branch{PENNON_TRY(read_i24())});
        case Shape::LookupSwitch: {
            auto ls = std::make_shared<types::LookupSwitch>();
            ls->default_offset = PENNON_TRY(read_i24());
            // count + 1 offsets, counted in 64 bits; storage grows as they are read.
            const std::uint64_t count = std::uint64_t{PENNON_TRY(read_u30())} + 1;
            // A stored count of 0 still reads one offset, and 0xFFFFFFFF means 4294967296 of them,
            // which 32 bits would wrap to 0. Each pass takes three bytes or fails, so the input
            // bounds the loop.
            for (std::uint64_t i = 0; i < count; ++i) ls->case_offsets.push_back(PENNON_TRY(read_i24()));
            ls->case_offsets.shrink_to_fit();
            return make(kind, op::LookupSwitch(std::move(ls)));
        }
        // The byte is reinterpreted as signed: 0xFF becomes -1.
        case Shape::PushByte: return make(kind, op::PushByte{static_cast<std::int8_t>(PENNON_TRY(read_u8()))});
        // The value is stored as a u30, so -1 may arrive as 0xFFFF or as 0xFFFFFFFF; both give -1.
        case Shape::PushShort:
            // Only the low 16 bits are kept, unchecked.
            return make(kind, op::PushShort{static_cast<std::int16_t>(PENNON_TRY(read_u30()) & 0xFFFFu)});
        case Shape::ScopeObject: return make(kind, op::ScopeObject{PENNON_TRY(read_u8())});
        case Shape::HasNext2: {
            const std::uint32_t object_register = PENNON_TRY(read_u30());
            return make(kind, op::HasNext2{object_register, PENNON_TRY(read_u30())});
        }
        case Shape::Debug: {
            const std::uint8_t debug_kind = PENNON_TRY(read_u8());
            const auto register_name = PENNON_TRY(read_index<String>());
            const std::uint8_t reg = PENNON_TRY(read_u8());
            // Must still be read, or the next call would take its bytes for an opcode.
            PENNON_TRY(read_u30());  // extra, unused
            return make(kind, op::Debug{debug_kind != 0, register_name, reg});
        }
    }
    // Every enumerator returns above; this satisfies the paths after the switch.
    return std::unexpected(AbcParseError(AbcParseError::IllegalOpcode{byte}));
}

}  // namespace swf::avm2::read
