#pragma once
// Per-level entry of the rectangle fast path (internal to rect.cpp).
#include "strata/common/strip_level.hpp"

namespace strata_common {
struct RectIn {
    double x0, y0, x1, y1;
};
namespace fallback {
void rect_render(const RectIn& r, StripOut& out);
}
namespace sse42 {
void rect_render(const RectIn& r, StripOut& out);
}
namespace avx2 {
void rect_render(const RectIn& r, StripOut& out);
}
}  // namespace strata_common
