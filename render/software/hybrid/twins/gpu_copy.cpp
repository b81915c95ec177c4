/*
 * Holds one share of a GPU object and decides where that share is dropped. Destruction and move
 * assignment both go through release(), which queues the share on a raster thread and otherwise
 * frees it in place. The accessors leave the held share as it is.
 */
#include "render/software/hybrid/twins/gpu_copy.hpp"

#include <fmt/format.h>

#include "render/software/backend/pool.hpp"

namespace pennon_render_software::hybrid {

GpuCopy::GpuCopy(handover::GpuHandle handle, std::shared_ptr<handover::HandedOver> queue)
    : handle_(std::move(handle)), queue_(std::move(queue)) {}

GpuCopy::~GpuCopy() { release(); }

GpuCopy& GpuCopy::operator=(GpuCopy&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::move(other.handle_);
        queue_ = std::move(other.queue_);
    }
    return *this;
}

void GpuCopy::release() {
    // A moved-from copy holds a null pointer, so its destructor stops here and nothing is queued
    // twice.
    const bool held = std::visit([](const auto& h) { return h != nullptr; }, handle_);
    if (!held) return;
    // Without a queue the share is freed in place, even on a raster thread.
    if (engine::RASTER_THREAD && queue_) {
        queue_->take_over(std::move(handle_));
    } else {
        handover::free(std::move(handle_));
    }
    handle_ = pennon_render::BitmapHandle{};
    queue_.reset();
}

pennon_render::BitmapHandle GpuCopy::bitmap() const {
    const auto* b = std::get_if<pennon_render::BitmapHandle>(&handle_);
    return b ? *b : nullptr;
}

pennon_render::ShapeHandle GpuCopy::shape() const {
    const auto* s = std::get_if<pennon_render::ShapeHandle>(&handle_);
    return s ? *s : nullptr;
}

const void* GpuCopy::shape_address() const noexcept {
    const auto* s = std::get_if<pennon_render::ShapeHandle>(&handle_);
    return s ? s->get() : nullptr;
}

std::string GpuCopy::debug() const {
    const void* p = std::visit([](const auto& h) -> const void* { return h.get(); }, handle_);
    return fmt::format("GpuCopy({})", p);
}

}  // namespace pennon_render_software::hybrid
