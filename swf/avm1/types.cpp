/*
 * Maps action codes to their ActionKind through a 256-entry table built at compile time.
 */
#include "swf/avm1/types.hpp"

#include <array>

namespace swf::avm1::types {
namespace {

constexpr std::array<ActionKind, 256> make_kinds() {
    std::array<ActionKind, 256> kinds{};
    // Must come before the listed codes are entered, since it overwrites the whole table.
    kinds.fill(ActionKind::Unknown);
#define SWF_AVM1_X(name, code) kinds[code] = ActionKind::name;
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
    return kinds;
}

constexpr std::array<ActionKind, 256> kKinds = make_kinds();

}  // namespace

ActionKind action_kind(OpCode code) { return kKinds[static_cast<std::uint8_t>(code)]; }

}  // namespace swf::avm1::types
