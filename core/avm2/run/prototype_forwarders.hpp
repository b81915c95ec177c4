#pragma once
// The library's prototype functions of String, Number and Boolean that only
// make their receiver a value of the class and call the AS3 method of the
// name they were made under. A public call on a primitive that finds one of
// them on its class's prototype (under any name) may call that AS3 method
// straight: for a receiver of the class the two give the same result. The
// entries point into the library's unit, as long-lived as the machine.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

struct Avm2;
struct ClassData;
struct MethodData;

struct PrototypeForwarder {
    const ClassData* cls = nullptr;
    const MethodData* forwarder = nullptr;  // the prototype function's method, in the library's unit
    uint32_t disp = 0;                      // the AS3 method on the class's instance vtable
    uint32_t min_args = 0;
    uint32_t max_args = 0;  // UINT32_MAX: a rest parameter
};

struct PrototypeForwarders {
    std::vector<PrototypeForwarder> entries;
    uint8_t noted = 0;  // a bit per class, once its class object exists
};

// Notes the forwarders of each class whose class object has come to exist
// since the last call: called after each library script has run, before a
// movie's code can reach the prototypes.
void note_prototype_forwarders(Avm2& m);

// The function the prototype of the primitive `recv`'s class holds under
// `name` now (a movie may have replaced or copied it), if a function object
// is there.
std::optional<Object> prototype_function(Avm2& m, Value recv, pennon_common::avm_string::AvmAtom name);

// The method a forwarder's function would have: null for a bound one.
const MethodData* forwarder_method(Object function);

// The forwarder of `cls` whose function has `method`, under whatever name
// the prototype holds it now.
const PrototypeForwarder* prototype_forwarder(const Avm2& m, const ClassData* cls, const MethodData* method);

}  // namespace pennon_core::avm2
