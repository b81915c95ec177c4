#pragma once
// The union of two strip lists: what either covers. A clip made of several
// parts, each with its own fill rule, is their union; it cannot be one path
// under one rule (a part wound the other way would cancel the overlap).
#include "strata/common/strip_generator.hpp"

namespace strata_common {

// Appends to `target` the union of the two lists (each ending with its
// sentinel): coverage added pixel by pixel and held at 255, so that parts
// meeting along an edge cover it whole. Closed with a sentinel when anything
// was written.
void unite(PathDataRef a, PathDataRef b, StripStorage& target);

}  // namespace strata_common
