// Shape definitions registered once per renderer and drawn by handle after.
#include "core/display/shape_definition.hpp"
#include "core/render_display/render_context.hpp"
#include "render/shape_distill.hpp"

namespace pennon_render_display {

const pennon_render::ShapeHandle& ShapeRegistry::handle_for(
    const std::shared_ptr<const pennon_display::GraphicShared>& shared) {
    auto it = entries_.find(shared.get());
    if (it != entries_.end() && it->second.handle && !it->second.handle->needs_remaking()) return it->second.handle;
    auto shape = pennon_render::DistilledShape::from(shared->shape.get());
    shape.id = shared->id;
    // Bitmap fills find no bitmaps until the library hands its bitmaps over.
    pennon_render::NullBitmapSource bitmaps;
    auto handle = renderer_.register_shape(shape, bitmaps);
    auto& entry = entries_[shared.get()];
    entry.keep = shared;
    entry.handle = std::move(handle);
    return entry.handle;
}

}  // namespace pennon_render_display
