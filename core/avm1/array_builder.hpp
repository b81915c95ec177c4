#pragma once
// Makes AVM1 arrays: the Array prototype and constructor of the environment
// that serves the activation, the elements in order, "length", the payload.
#include <optional>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class ArrayBuilder {
public:
    // Looks the global "Array" and its "prototype" up (raw own reads).
    static ArrayBuilder make(Activation& activation);

    Object with(Activation& activation, std::span<const Value> values) const;
    Object empty(Activation& activation) const { return with(activation, {}); }
    // The elements, "length" and the payload on an existing object.
    static void init_with(Activation& activation, Object obj, std::span<const Value> values);

private:
    std::optional<Value> proto_;
    std::optional<Object> constructor_;
};

}  // namespace pennon_core::avm1
