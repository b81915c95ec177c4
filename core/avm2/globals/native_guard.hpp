#pragma once
// Natives that grow storage are bound through `guarded`: growth the allocator
// cannot serve is #1000 for the script, never an exception out of the machine.
#include <new>
#include <span>
#include <stdexcept>

#include "core/avm2/error.hpp"
#include "core/avm2/native.hpp"

namespace pennon_core::avm2::globals {

inline Error allocation_refused() { return Error::make(ErrorClass::Error, 1000, {}); }

template <NativeMethod F>
Result<Value> guarded(Context& cx, Value self, std::span<const Value> args) {
    try {
        return F(cx, self, args);
    } catch (const std::bad_alloc&) {
        return fail(allocation_refused());
    } catch (const std::length_error&) {
        return fail(allocation_refused());
    }
}

}  // namespace pennon_core::avm2::globals
