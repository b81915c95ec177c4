#pragma once
// The binding table of each class bound by one (defined in the class's file).
#include "core/avm1/globals/binding.hpp"

namespace pennon_core::avm1::globals {

namespace math {
extern const ClassBinding binding;
}
namespace stage {
extern const ClassBinding binding;
}
namespace key {
extern const ClassBinding binding;
}
namespace mouse {
extern const ClassBinding binding;
}
namespace selection {
extern const ClassBinding binding;
}
namespace stubs {
extern const ClassBinding print_job, microphone, camera, accessibility, stage_capture, action_generator, configuration,
    asset_cache, remote_lso_usage;
}

}  // namespace pennon_core::avm1::globals
