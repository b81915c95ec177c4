/*
 * Builds the tables that map builtin method and class indexes to their host side, and defines the
 * allocator constants for the classes handled here. A fresh table first marks which methods are
 * native, then which of those are fast calls, and then gets room for the classes. The shared table
 * is made from it by binding the class hooks. Any mismatch with the library ends in a panic.
 */
#include "core/avm2/native_tables.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_core::avm2 {

// A declared entry is returned whether or not a host has been bound to it.
const NativeMethodEntry& NativeTables::method(uint32_t index) const {
    if (index >= methods.size() || !methods[index].declared)
        pennon::panic(fmt::format("no native entry for builtin method {}", index));
    return methods[index];
}

NativeTables make_native_tables(std::span<const builtin::NativeMethod> fast_calls) {
    NativeTables t;
    t.methods.resize(builtin::method_count());
    // Must run before the fast-call loop, which accepts only methods already marked as declared.
    for (const builtin::NativeMethod& n : builtin::native_methods()) t.methods.at(n.method_index).declared = true;
    for (const builtin::NativeMethod& n : fast_calls) {
        if (n.method_index >= t.methods.size() || !t.methods[n.method_index].declared)
            pennon::panic(fmt::format("{} is not a native method of the builtin library", n.name));
        // The mark is kept twice: as a flag for lookup by method index, and as a list in the order
        // given.
        t.methods[n.method_index].fast_call = true;
        t.fast_calls.push_back(n.method_index);
    }
    t.classes.resize(builtin::kClassCount);
    return t;
}

// Built on the first call and shared, read-only, by later ones. Only class hooks are bound here;
// hosts for methods are not. Code that needs to bind more must start from its own table.
const NativeTables& builtin_native_tables() {
    static const NativeTables tables = [] {
        NativeTables t = make_native_tables(builtin::fast_call_methods());
        // A fault of the build: stop at start-up with every problem named.
        if (auto bound = bind_class_hooks(t, natives::kBuiltinClassHooks); !bound)
            pennon::panic("the builtin class hooks do not match the library:\n" + bound.error().text());
        return t;
    }();
    return tables;
}

}  // namespace pennon_core::avm2

// The class hooks this library binds, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// These are pointers to functions, hence constant-initialised and ready before any dynamic
// initialiser could build the tables that read them.
const InstanceAllocator Array::allocator = &array_allocator;
const InstanceAllocator Error::allocator = &error_allocator;
// The four element variants share one allocator, which receives the class object as an argument;
// the generic Vector class below has its own.
const InstanceAllocator AS3_vec_Vector_int::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_uint::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_double::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_object::allocator = &vector_allocator;
const InstanceAllocator flash_utils_Dictionary::allocator = &dictionary_allocator;
const InstanceAllocator flash_utils_Proxy::allocator = &proxy_allocator;
const InstanceAllocator flash_events_Event::allocator = &event_allocator;
const InstanceAllocator Class::allocator = &class_allocator;
const InstanceAllocator Math::allocator = &math_allocator;
const InstanceAllocator AS3_vec_Vector::allocator = &generic_vector_allocator;
// These four classes also share a single allocator, so a change to it affects them all.
const InstanceAllocator flash_display_Graphics::allocator = &abstract_class_allocator;
const InstanceAllocator JSON::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display_Stage::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display_LoaderInfo::allocator = &abstract_class_allocator;
}  // namespace pennon_core::avm2::natives
