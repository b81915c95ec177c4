#pragma once
// fmt 9's formatting engine (detail::vformat_to<char>) is compiled once, into
// the fmt library, which exports it; but a unit that sees fmt/format.h and
// calls fmt::format_to (every error formatter does) compiled its own copy, about
// 2 s of -O2 a unit. This declaration sends those calls to the library's copy
// (fmt 10 declares it itself). g++ honours it anywhere in the unit.
#include <fmt/core.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION < 100000
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(type_identity_t<char>)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
