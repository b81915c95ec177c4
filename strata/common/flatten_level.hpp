#pragma once
// Per-level entry points of the cubic flattening work (internal to flatten.cpp).
#include <cstdint>

#include "strata/common/flatten.hpp"

namespace strata_common {
#define STRATA_FLATTEN_DECL(ns)                                                              \
    namespace ns {                                                                           \
    /* Steps: evaluate the cubic, make the quadratic pieces and their parameters.            \
       Returns the output point count n (before the cap); *total gets the summed measure. */ \
    std::uint32_t cubic_prepare(FlattenCtx& ctx, const Point32* p, float* total);            \
    /* Writes points 0..n (+3 spare) of the cubic into out. */                               \
    void cubic_emit(const FlattenCtx& ctx, float total, std::uint32_t n, Point32* out);      \
    }
STRATA_FLATTEN_DECL(fallback)
STRATA_FLATTEN_DECL(sse42)
STRATA_FLATTEN_DECL(avx2)
#undef STRATA_FLATTEN_DECL
}  // namespace strata_common
