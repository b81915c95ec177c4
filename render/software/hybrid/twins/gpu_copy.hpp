#pragma once
// A GPU object of the GPU side (a texture or a registered shape) held for a
// CPU object, with a share of the queue of the side that made it: dropped on a
// raster thread it goes to that queue, elsewhere it is freed at once.
#include <memory>
#include <string>

#include "render/software/hybrid/twins/handed_over.hpp"

namespace pennon_render_software::hybrid {

class GpuCopy {
public:
    GpuCopy(handover::GpuHandle handle, std::shared_ptr<handover::HandedOver> queue);
    ~GpuCopy();
    GpuCopy(GpuCopy&&) noexcept = default;
    GpuCopy& operator=(GpuCopy&& other) noexcept;
    GpuCopy(const GpuCopy&) = delete;
    GpuCopy& operator=(const GpuCopy&) = delete;

    // Null for the other kind.
    pennon_render::BitmapHandle bitmap() const;
    pennon_render::ShapeHandle shape() const;
    // The shape's address without taking a share (null for a texture).
    const void* shape_address() const noexcept;
    // "GpuCopy(...)".
    std::string debug() const;

private:
    void release();
    handover::GpuHandle handle_;
    std::shared_ptr<handover::HandedOver> queue_;
};

}  // namespace pennon_render_software::hybrid
