// The release pass over the definitions that keep meshes.
#include "core/render_display/render_data.hpp"

#include "core/display/shape_definition.hpp"
#include "core/timeline/morph_shape.hpp"

namespace pennon_render_display {

// The flag on the mesh store spares a set lookup on repeated calls; it must stay true exactly
// while the shape is listed.
void RenderData::note_shape(const std::shared_ptr<const pennon_display::GraphicShared>& shape) {
    if (shape->meshes.listed) return;
    shape->meshes.listed = true;
    shapes_.insert(shape);
}

void RenderData::note_morph(const std::shared_ptr<pennon_timeline::MorphShapeShared>& morph) { morphs_.insert(morph); }

std::size_t RenderData::release_unused() {
    std::size_t dropped = 0;
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        auto shape = it->lock();
        if (shape) dropped += shape->meshes.release_unused();
        // Both an expired shape and one left without meshes fall through to the erase.
        if (shape && !shape->meshes.empty()) {
            ++it;
            continue;
        }
        // Without this reset note_shape would return early for the shape's next meshes, and no
        // later pass would reach them.
        if (shape) shape->meshes.listed = false;
        it = shapes_.erase(it);
    }
    for (auto it = morphs_.begin(); it != morphs_.end();) {
        auto morph = it->lock();
        if (!morph) {
            it = morphs_.erase(it);
            continue;
        }
        // Unlike shapes, morphs stay listed without meshes, until their definition expires.
        dropped += morph->release_unused();
        ++it;
    }
    return dropped;
}

}  // namespace pennon_render_display
