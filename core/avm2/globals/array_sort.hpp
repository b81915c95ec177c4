#pragma once
// Array's sort and sortOn and the Vectors' sort: the argument reading, the
// copy of the elements with holes resolved, the comparators and the
// write-back around the one quicksort.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {
struct Context;
struct Avm2;
}  // namespace pennon_core::avm2

namespace pennon_core::avm2::globals {

namespace sort_options {
constexpr uint32_t CASEINSENSITIVE = 1, DESCENDING = 2, UNIQUESORT = 4, RETURNINDEXEDARRAY = 8, NUMERIC = 16;
}

struct SortArgs {
    std::optional<Value> compare;  // a function object
    uint32_t options = 0;
};

// TypeError #1034 naming the value and the class it failed to become.
Error coercion_error(Avm2& m, Value v, const char* to);

Result<SortArgs> parse_sort_args(Avm2& m, std::span<const Value> args);

// The array's elements 0 .. length - 1 with holes read from the prototype
// chain; nothing when the value is no Array. #1000 when the copy is refused.
Result<std::optional<std::vector<Value>>> extract_array_values(Avm2& m, Value v);
Result<Value> resolve_array_hole(Avm2& m, Object array, uint64_t index, std::optional<Value> stored);

// Orderings of two values (-1, 0, 1); `legacy` is the form of movies of
// version 10 and below.
Result<int8_t> compare_string_case_sensitive(Avm2& m, Value a, Value b);
Result<int8_t> compare_string_case_insensitive(Avm2& m, Value a, Value b);
Result<int8_t> compare_numeric(Avm2& m, Value a, Value b, bool legacy);

// The natives.
Result<Value> array_sort(Context& cx, Value self, std::span<const Value> args);
Result<Value> array_sort_on(Context& cx, Value self, std::span<const Value> args);
Result<Value> vector_sort(Context& cx, Value self, std::span<const Value> args);

}  // namespace pennon_core::avm2::globals
