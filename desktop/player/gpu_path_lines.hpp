#pragma once
// The lines the all-GPU path says at construction about the device set's
// decisions: what it leaves unverified, how vertex buffers are bound, and
// how strokes are drawn (with or without the whole-pixel snap of horizontal
// and vertical lines).
#include <optional>
#include <string>
#include <vector>

#include "render/webgpu/webgpu.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_player {

struct DeviceDecisions {
    std::optional<std::string> unverified;  // the sentence, when something is left unverified
    bool index_per_draw = false;            // each mesh's own slice of the index buffer bound
    bool base_vertex = true;
    bool axis_snap = false;
    std::string adapter_name;
    pennon_webgpu::Api backend = pennon_webgpu::Api::Vulkan;
};

DeviceDecisions decisions_of(pennon_render_gpu::Descriptors& device);

std::vector<std::string> device_decision_lines(const DeviceDecisions& d);

}  // namespace pennon_player
