#pragma once
// Loading the builtin library into the builtin domain: Object and Class are
// built by hand (every class needs Object, every class object needs Class),
// then every class of the library loads in class order, the core class
// definitions are looked up and the four Vector specialisations are named.
// The library is part of the program: every failure here stops it.
#include <cstdint>
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/scope.hpp"

namespace pennon_core::avm2 {

struct TranslationUnitData;

struct BuiltinLoad {
    pennon_gc::Gc<TranslationUnitData> unit;
    // The scope chain the builtin classes were made in (the builtin domain
    // over a temporary global object).
    ScopeChain outer;
};

// The context's builtin domain must exist and its native tables be
// installed. Fills the context's core classes, class definitions and system
// classes.
BuiltinLoad load_builtin_abc(Context& cx, std::span<const uint8_t> abc);

// Installs the program's native tables and loads the compiled-in library.
BuiltinLoad load_builtin_library(Context& cx);

}  // namespace pennon_core::avm2
