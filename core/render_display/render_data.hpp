#pragma once
// The definitions whose meshes a player's renders made, so that the release
// pass reaches them: meshes of shapes and morph frames not drawn since the
// last pass are let go. Definitions are held weakly (by their control block,
// which outlives no definition's address reuse while listed).
#include <cstddef>
#include <memory>
#include <set>

namespace pennon_display {
struct GraphicShared;
}
namespace pennon_timeline {
class MorphShapeShared;
}

namespace pennon_render_display {

class RenderData {
public:
    void note_shape(const std::shared_ptr<const pennon_display::GraphicShared>& shape);
    void note_morph(const std::shared_ptr<pennon_timeline::MorphShapeShared>& morph);
    // Lets go of the meshes not drawn since the last pass; the number let go.
    std::size_t release_unused();
    std::size_t listed() const { return shapes_.size() + morphs_.size(); }

private:
    std::set<std::weak_ptr<const pennon_display::GraphicShared>, std::owner_less<>> shapes_;
    std::set<std::weak_ptr<pennon_timeline::MorphShapeShared>, std::owner_less<>> morphs_;
};

}  // namespace pennon_render_display
