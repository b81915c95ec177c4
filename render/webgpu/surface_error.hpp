#pragma once
// Why a window surface could not be made: the step that failed, with the
// driver's VkResult when the driver refused it.
#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace pennon_webgpu {

struct SurfaceError {
    enum class Step : std::uint8_t {
        NoInstance,      // the instance has no Vulkan instance
        NoXlibSurfaces,  // the instance was made without VK_KHR_xlib_surface
        NoWindow,        // the window handle has no display or window
        NoCreate,        // the loader has no vkCreateXlibSurfaceKHR
        Create,          // the driver refused the surface
    };
    Step step = Step::Create;
    // Create: the driver's VkResult.
    std::int32_t vulkan_result = 0;

    // "the window has no X11 handle" and the like.
    std::string describe() const;
};

}  // namespace pennon_webgpu

template <>
struct fmt::formatter<pennon_webgpu::SurfaceError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_webgpu::SurfaceError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.describe(), ctx);
    }
};
