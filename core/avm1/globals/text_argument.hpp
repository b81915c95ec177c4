#pragma once
// A name as a template argument, for natives that differ only by the name
// they log.
#include <algorithm>
#include <cstddef>

namespace pennon_core::avm1::globals {

template <size_t N>
struct Text {
    char s[N];
    constexpr Text(const char (&v)[N]) { std::copy_n(v, N, s); }
};

}  // namespace pennon_core::avm1::globals
