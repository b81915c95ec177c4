#pragma once
// The bool layer's block loop (decode_block) compiled once per SIMD level
// (block_body.inc): the levels differ only in the instructions the compiler
// may use for its shifts and bit counts, and read the same bits.
#include <cstdint>

#include "video/vp6/block.hpp"

namespace vp6_duck {

#define VP6_BLOCK_KERNELS                                                                   \
    /* decode_block on a bool decoder's state, which it advances; false for InvalidData. */ \
    bool decode_block_bool(BoolState& state, std::int16_t* coeffs, const ModelSet& m, BlockState& s, int kind);

namespace fallback {
VP6_BLOCK_KERNELS
}
namespace sse42 {
VP6_BLOCK_KERNELS
}
namespace avx2 {
VP6_BLOCK_KERNELS
}

#undef VP6_BLOCK_KERNELS

}  // namespace vp6_duck
