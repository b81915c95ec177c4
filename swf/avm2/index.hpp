#pragma once
// An index into one table of an ABC file, tagged with the table's entry type.
// For the seven constant pools index 0 is the implicit entry, which is not
// stored: pool index i is element i - 1 of the stored list.
#include <compare>
#include <cstdint>

namespace swf::avm2::types {

template <class T>
struct Index {
    std::uint32_t value = 0;

    constexpr Index() = default;
    constexpr explicit Index(std::uint32_t v) : value(v) {}
    friend constexpr auto operator<=>(Index, Index) = default;
};

}  // namespace swf::avm2::types
