#pragma once
// How a library binds the builtin library's natives: builtin_bindings.hpp
// declares, per class, one host function constant per native and the table
// of them by method index; the library that implements a class defines the
// constants and hands the class's table here. The player's tables are then
// checked once: every native bound exactly once, no host left null.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/native.hpp"

namespace pennon_core::avm2 {

struct NativeTables;

struct NativeBinding {
    uint32_t method_index;
    const NativeMethod* host;  // a class's constant, read when the tables are built
};
using ClassBindings = std::span<const NativeBinding>;

// The method index a class's declaration binds its member to, found by the
// compiler: a library can bind another's native by index without linking it
// (method_index_of(natives::Math::kBindings, &natives::Math::abs)). A member
// its class does not bind does not compile.
consteval uint32_t method_index_of(ClassBindings bindings, const NativeMethod* member) {
    for (const NativeBinding& b : bindings)
        if (b.host == member) return b.method_index;
    throw "the member is not bound by these bindings";
}

// One class's hooks at one library level (builtin_bindings.hpp's
// k*ClassHooks); null where that level has none.
struct ClassHookBinding {
    uint32_t class_index;
    const InstanceAllocator* allocator;
    const NativeCallHandler* call_handler;
    const NativeCallHandler* custom_constructor;
};

// What the binding found wrong with one method.
struct NativeBindingProblem {
    enum class Kind : uint8_t {
        NotNative,   // bound, but the library does not declare it native
        BoundTwice,  // bound by two classes, or again
        NoFunction,  // bound to a null host
        Unbound,     // native, and bound by no class
        NoClass,     // a hook for a class index past the library
        HookTwice,   // a class's hook given twice at one level
        NoHook,      // a class's hook bound to null
    };
    Kind kind;
    uint32_t method_index;       // the class index for a hook
    std::string_view hook = {};  // "allocator", for a hook
};

// A fault of the build the binding found: every problem.
struct NativeBindingFault {
    std::vector<NativeBindingProblem> problems;
    // One line a problem: "flash.display::Sprite/startDrag has no host function".
    std::string text() const;
};

// Binds the classes' natives. A method the library does not declare native,
// a native bound twice (by these classes or before), or a null host is a fault.
std::expected<void, NativeBindingFault> bind_natives(NativeTables& tables, std::span<const ClassBindings> classes);

// Binds one level's class hooks over the levels bound before: a hook this
// level gives replaces the earlier one. A class past the library, a hook
// given twice in the level, or a null hook is a fault.
std::expected<void, NativeBindingFault> bind_class_hooks(NativeTables& tables, std::span<const ClassHookBinding> hooks);

// Every native the library declares has a host function.
std::expected<void, NativeBindingFault> check_every_native_bound(const NativeTables& tables);

}  // namespace pennon_core::avm2
