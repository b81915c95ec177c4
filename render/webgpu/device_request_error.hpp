#pragma once
// Why an adapter refused a device: the step that failed and its facts; the
// text is made only when it is shown.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pennon_webgpu {

struct DeviceRequestError {
    enum class Step : std::uint8_t {
        Limits,    // a requested limit is better than the adapter's
        Features,  // features the adapter lacks were requested
        Device,    // the driver refused the device
        Timeline,  // the device's timeline semaphore could not be made
    };
    Step step = Step::Device;
    // Limits: the limit's field name, the value asked for and the adapter's.
    std::string_view limit;
    std::uint64_t wanted = 0;
    std::uint64_t allowed = 0;
    // Device: the driver's VkResult.
    std::int32_t vulkan_result = 0;

    // "Limit 'max_bind_groups' value 8 is better than allowed 4" and the like.
    std::string describe() const;
};

}  // namespace pennon_webgpu

template <>
struct fmt::formatter<pennon_webgpu::DeviceRequestError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_webgpu::DeviceRequestError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.describe(), ctx);
    }
};
