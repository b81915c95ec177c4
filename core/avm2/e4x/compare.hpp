#pragma once
// Structural equality and normalisation of E4X trees. Both walk down the
// tree and stop at the height limit, which callers report as a stack
// overflow.
#include "core/avm2/e4x/node.hpp"

namespace pennon_core::avm2::e4x {

enum class Equality : std::uint8_t { Equal, NotEqual, TooDeep };

// Names and URIs (not prefixes), kinds and values; attributes in any order,
// children in order; declarations are not compared.
Equality equals(const Node& a, const Node& b, std::uint32_t depth = 0);

// Merges adjacent text and CDATA children (the first keeps its kind), drops
// empty and whitespace-only ones, and does the same in every element child.
// False when the tree is too deep.
bool normalize(Node* node, std::uint32_t depth = 0);

}  // namespace pennon_core::avm2::e4x
