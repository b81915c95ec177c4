// What the shapes a side drew are made from, kept with their CPU shapes for
// the next side.
#include <mutex>

#include "render/software/hybrid/gpu_side/gpu_side.hpp"
#include "render/software/hybrid/twins/shape_twin.hpp"
#include "render/software/path/shape_data.hpp"

namespace pennon_render_software::hybrid {

std::uint64_t GpuSide::kept_shape_bytes() const {
    std::uint64_t bytes = 0;
    for (const auto& weak : twins.shapes) {
        auto handle = weak.lock();
        auto* data = handle ? dynamic_cast<ShapeData*>(handle.get()) : nullptr;
        if (data == nullptr) continue;
        std::lock_guard g(data->twin.lock);
        const auto* record = static_cast<const ShapeTwin*>(data->twin.value.get());
        if (record == nullptr || !record->owned || !record->twin || record->twin->first != side_id) continue;
        bytes += record->owned->bytes();
    }
    return bytes;
}

}  // namespace pennon_render_software::hybrid
