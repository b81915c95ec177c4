#pragma once
// Plain-data interface between the gradient tables and their per-level bodies.
#include <cstddef>
#include <cstdint>

namespace strata_common {

struct LutRange {
    float x1;
    float bias[4];
    float scale[4];
    bool unpremul;
};

#define STRATA_LUT_DECL(ns)                                                                              \
    namespace ns {                                                                                       \
    /* out holds 4 * n_entries zeros on entry. */                                                        \
    void fill_lut_f32(const LutRange* ranges, std::size_t n, float* out, std::uint32_t n_entries);       \
    void fill_lut_u8(const LutRange* ranges, std::size_t n, std::uint8_t* out, std::uint32_t n_entries); \
    }
STRATA_LUT_DECL(fallback)
STRATA_LUT_DECL(sse42)
STRATA_LUT_DECL(avx2)
#undef STRATA_LUT_DECL

}  // namespace strata_common
