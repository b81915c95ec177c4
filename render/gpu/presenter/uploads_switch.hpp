#pragma once
// PENNON_UPLOADS: the upload strategy forced by hand, and whether the
// picture check may change the strategy the presenter decided.
#include "render/gpu/device/uploads.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_gpu::presenter {

// The strategy the switch's value forces on a backend: items split at "+"
// and ",", trimmed; "rebind", "whole" and "bands" set their fields, and on GL
// the belt or the pieces follow from them.
Uploads forced_uploads(std::string_view value, pennon_webgpu::Api backend);

// "rebind: false, whole: true, ..." in field order.
std::string field_list(const Uploads& uploads);

// Whether the picture check may switch the uploads of this strategy.
bool check_may_change(const Uploads& uploads, pennon_webgpu::Api backend, bool forced);

}  // namespace pennon_render_gpu::presenter
