// The list of every class table, in the order the environment fills them.
#include "core/avm1/globals/class_bindings.hpp"

namespace pennon_core::avm1::globals {

std::span<const ClassBinding* const> class_bindings() {
    static constexpr const ClassBinding* kAll[] = {
        &math::binding,        &stage::binding,          &key::binding,
        &mouse::binding,       &selection::binding,      &stubs::print_job,
        &stubs::microphone,    &stubs::camera,           &stubs::accessibility,
        &stubs::stage_capture, &stubs::action_generator, &stubs::configuration,
        &stubs::asset_cache,   &stubs::remote_lso_usage,
    };
    return kAll;
}

}  // namespace pennon_core::avm1::globals
