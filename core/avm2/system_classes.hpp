#pragma once
// The classes native code reaches by entry rather than by name: the class
// definitions (for types) and the class objects (for making objects). The
// builtin bootstrap fills the core ones and points every other entry at
// Object; the registry set-up replaces them once the library's scripts run.
#include <array>

#include "core/avm2/class_registry.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct ClassData;
struct ClassObjectData;

struct ClassDefinitions {
    using C = pennon_gc::Gc<ClassData>;
    C object, class_, function, null_, void_, array, boolean, int_, vector, namespace_, number, string, uint_, xml,
        xml_list, vector_double, vector_int, vector_uint, vector_object;
    std::array<C, kSystemClassDefCount> registered;

    void trace(pennon_gc::Tracer& t) const {
        for (const C* c :
             {&object, &class_, &function, &null_, &void_, &array, &boolean, &int_, &vector, &namespace_, &number,
              &string, &uint_, &xml, &xml_list, &vector_double, &vector_int, &vector_uint, &vector_object})
            t.visit(*c);
        t.visit(registered);
    }
};

struct SystemClasses {
    using C = pennon_gc::Gc<ClassObjectData>;
    C object, class_, function;
    std::array<C, kSystemClassCount> entries;

    C get(SystemClass e) const noexcept { return entries[static_cast<size_t>(e)]; }
    void trace(pennon_gc::Tracer& t) const {
        t.visit(object);
        t.visit(class_);
        t.visit(function);
        t.visit(entries);
    }
};

}  // namespace pennon_core::avm2
