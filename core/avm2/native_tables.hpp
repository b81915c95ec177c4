#pragma once
// The builtin library's native tables, indexed by its own method and class
// indices: per method, whether the library declares it native and the host
// function bound to it; per class, its instance allocator, call handler and
// custom constructor; and the natives the optimiser may call directly. Only
// the builtin unit reads them; movie code never gets an entry.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/native.hpp"

namespace pennon_core::avm2 {

struct NativeMethodEntry {
    bool declared = false;  // the library marks the method native
    NativeMethod host = nullptr;
    bool fast_call = false;
};

struct NativeClassEntry {
    InstanceAllocator allocator = nullptr;
    NativeCallHandler call_handler = nullptr;
    NativeCallHandler custom_constructor = nullptr;
};

struct NativeTables {
    std::vector<NativeMethodEntry> methods;  // by method index
    std::vector<NativeClassEntry> classes;   // by class index
    std::vector<uint32_t> fast_calls;        // method indices, searched linearly

    // The method's entry; a native method index outside the table is a
    // fault of the build.
    const NativeMethodEntry& method(uint32_t index) const;
    const NativeClassEntry* class_entry(uint32_t index) const noexcept {
        return index < classes.size() ? &classes[index] : nullptr;
    }
};

// The tables of the generated list of natives, without host functions or
// class hooks (a library binds its own, native_binding.hpp). The fast calls
// come resolved from the library's build (builtin::fast_call_methods()); one
// that is not a native method of the library is a fault of the build and
// stops the program.
NativeTables make_native_tables(std::span<const builtin::NativeMethod> fast_calls);

// The program's own tables with this library's class hooks, built once.
const NativeTables& builtin_native_tables();

}  // namespace pennon_core::avm2
