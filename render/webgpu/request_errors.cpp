// The texts of the device request's and the surface's errors.
#include "render/webgpu/device_request_error.hpp"
#include "render/webgpu/surface_error.hpp"

namespace pennon_webgpu {

// Only the fields that belong to `step` are read: the limit's name and numbers for Limits, the
// Vulkan result for Device.
std::string DeviceRequestError::describe() const {
    switch (step) {
        case Step::Limits:
            // "Better" fits limits where larger is stronger and those, such as alignments, where
            // smaller is. A wanted 16384 against an allowed 8192 reads "value 16384 is better than
            // allowed 8192".
            return "Limit '" + std::string(limit) + "' value " + std::to_string(wanted) + " is better than allowed " +
                   std::to_string(allowed);
        case Step::Features: return "Unsupported features were requested";
        case Step::Device:
            return "The device could not be created (Vulkan error " + std::to_string(vulkan_result) + ")";
        case Step::Timeline: return "The device's timeline could not be created";
    }
    // Each case returns, so only a step without a case gets here.
    return "The device could not be created";
}

std::string SurfaceError::describe() const {
    switch (step) {
        case Step::NoInstance: return "no Vulkan instance";
        case Step::NoXlibSurfaces: return "the instance can't make window surfaces (no VK_KHR_xlib_surface)";
        case Step::NoWindow: return "the window has no X11 handle";
        case Step::NoCreate: return "vkCreateXlibSurfaceKHR is missing";
        case Step::Create:
            // The result prints as its number, so VK_ERROR_OUT_OF_HOST_MEMORY shows as -1.
            return "the window's surface could not be made (Vulkan error " + std::to_string(vulkan_result) + ")";
    }
    return "the window's surface could not be made";
}

}  // namespace pennon_webgpu
