#pragma once
// Why no GPU device could be had: no adapter answered on the APIs asked, or
// the adapter refused the device (its own error, kept whole).
#include "render/webgpu/webgpu.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <variant>

namespace pennon_render_gpu {

struct NoAdapter {
    pennon_webgpu::ApiSet backends = 0;
};

struct DeviceError {
    // Implicit, so that a request returns either cause as it is and PENNON_TRY
    // forwards the adapter's refusal as one.
    DeviceError(NoAdapter none) : cause(none) {}            // NOLINT(google-explicit-constructor)
    DeviceError(pennon_webgpu::DeviceRequestError refused)  // NOLINT(google-explicit-constructor)
        : cause(std::move(refused)) {}

    std::variant<NoAdapter, pennon_webgpu::DeviceRequestError> cause;

    // The text the log and the graphics set-up show.
    std::string describe() const;
};

// The text when no adapter answers: one for an empty API set, one naming the APIs.
std::string no_adapter_text(pennon_webgpu::ApiSet backends);

}  // namespace pennon_render_gpu

template <>
struct fmt::formatter<pennon_render_gpu::DeviceError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_render_gpu::DeviceError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.describe(), ctx);
    }
};
