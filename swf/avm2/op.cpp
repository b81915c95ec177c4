/*
 * Looks up both names of an instruction kind in a table generated from the opcode list, whose rows
 * share the enum's order, so the kind's value is its row.
 */
#include "swf/avm2/op.hpp"

#include <array>

namespace swf::avm2::types {
namespace {

struct Names {
    std::string_view kind;
    std::string_view mnemonic;
};

constexpr std::array<Names, kOpKindCount> kNames = {{
#define SWF_AVM2_X(byte, mnemonic, kind, shape) {#kind, #mnemonic},
    SWF_AVM2_OPS(SWF_AVM2_X)
#undef SWF_AVM2_X
}};

}  // namespace

std::string_view op_kind_name(OpKind kind) { return kNames[static_cast<std::size_t>(kind)].kind; }
std::string_view op_mnemonic(OpKind kind) { return kNames[static_cast<std::size_t>(kind)].mnemonic; }

}  // namespace swf::avm2::types
