#pragma once
// Array's natives: length, the growing and shrinking methods, copies,
// searches and the callback walks, each on the receiver's ArrayStorage.
// `ArrayIter` walks anything with a length and indexed elements; the Vector
// natives share it.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {
struct Context;
struct Avm2;
}  // namespace pennon_core::avm2

namespace pennon_core::avm2::globals {

class ArrayIter {
public:
    // Reads the object's "length" (a getter runs) as a uint.
    static Result<ArrayIter> with_bounds(Avm2& m, Object object, uint32_t start, uint32_t last);
    // Nothing past the end; otherwise the index and the element.
    Result<std::optional<std::pair<uint32_t, Value>>> next(Avm2& m);

    Object object;
    uint32_t index = 0;
    uint32_t end = 0;
};

// The callback walks, bound also by the Vectors.
Result<Value> array_every(Context& cx, Value self, std::span<const Value> args);
Result<Value> array_some(Context& cx, Value self, std::span<const Value> args);
Result<Value> array_for_each(Context& cx, Value self, std::span<const Value> args);
Result<Value> array_filter(Context& cx, Value self, std::span<const Value> args);
Result<Value> array_map(Context& cx, Value self, std::span<const Value> args);

// Text of the elements joined (holes read from the prototype chain).
Result<Value> array_join(Context& cx, Value self, std::span<const Value> args);

}  // namespace pennon_core::avm2::globals
