#pragma once
// The native methods of the builtin library, generated with it: each method
// index whose method the library declares native, with its qualified name
// ("Math$/abs" for a static, "Array/get length" for an accessor, "isNaN" for a
// script function). Host functions are bound by method index
// (builtin_bindings.hpp); the names are for messages and tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pennon_core::avm2::builtin {

struct NativeMethod {
    uint32_t method_index;
    std::string_view name;
};

// The number of methods of the library's ABC.
uint32_t method_count() noexcept;
// Every native method once, by rising method index.
std::span<const NativeMethod> native_methods() noexcept;
// The natives the optimiser may call directly (as3lib/tools/fast_calls.txt),
// resolved when the library is built, in that file's order.
std::span<const NativeMethod> fast_call_methods() noexcept;
// The method index of the native method of this name.
std::optional<uint32_t> native_method_index(std::string_view name) noexcept;

// The library's ABC block.
std::span<const uint8_t> builtin_abc() noexcept;

}  // namespace pennon_core::avm2::builtin
