/*
 * Expands the action list at compile time into a table indexed by the action byte, from which the
 * lookups here read.
 */
#include "swf/avm1/opcode.hpp"

#include <array>

namespace swf::avm1 {
namespace {

struct Entry {
    bool known = false;
    std::string_view name;
};

constexpr std::array<Entry, 256> make_table() {
    std::array<Entry, 256> table{};
#define SWF_AVM1_X(n, code) table[code] = Entry{true, #n};
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
    return table;
}

// There is one entry for every value of a byte, so indexing with a uint8_t can't leave the table.
constexpr std::array<Entry, 256> kTable = make_table();

}  // namespace

std::optional<OpCode> opcode_from_u8(std::uint8_t byte) {
    if (!kTable[byte].known) return std::nullopt;
    return static_cast<OpCode>(byte);
}

std::string_view opcode_name(OpCode code) { return kTable[static_cast<std::uint8_t>(code)].name; }

std::string opcode_byte_name(std::uint8_t byte) {
    if (kTable[byte].known) return std::string(kTable[byte].name);
    return fmt::format("Unknown({})", byte);
}

}  // namespace swf::avm1
