/*
 * Turns the cause held by the variant into one line of text: an absent adapter is worded here from
 * its API set, a refusal by its own description.
 */
#include "render/gpu/device/device_error.hpp"
#include "render/gpu/device/unverified.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

std::string DeviceError::describe() const {
    if (const auto* none = std::get_if<NoAdapter>(&cause)) return no_adapter_text(none->backends);
    return std::get<DeviceRequestError>(cause).describe();
}

std::string no_adapter_text(ApiSet backends) {
    auto names = get_backend_names(backends);
    if (names.empty())
        return "Pennon requires hardware acceleration, but no compatible graphics device was found (no backend "
               "provided?)";
    std::string list;
    // The separator goes before each name but the first, so two names join as "a, b".
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
    return "no compatible graphics device was found for " + list;
}

}  // namespace pennon_render_gpu
