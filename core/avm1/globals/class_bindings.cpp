// The list of every class table, in the order the environment fills them.
#include "core/avm1/globals/class_bindings.hpp"

namespace pennon_core::avm1::globals {

std::span<const ClassBinding* const> class_bindings() {
    static constexpr const ClassBinding* kAll[] = {
        &stage::binding,
        &key::binding,
        &mouse::binding,
        &selection::binding,
    };
    return kAll;
}

}  // namespace pennon_core::avm1::globals
