/*
 * A thin adapter that lets the window talk to the hybrid backend through the WindowRenderer
 * interface. It keeps no state besides a reference, so every answer is the backend's current one.
 */
#include "desktop/player/hybrid_window_renderer.hpp"

#include <utility>

#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_player {

namespace {

namespace hybrid = pennon_render_software::hybrid;

class HybridWindowRenderer final : public WindowRenderer {
public:
    explicit HybridWindowRenderer(hybrid::HybridRenderBackend& backend) : backend_(backend) {}

    void attach_device(std::shared_ptr<pennon_render_gpu::Descriptors> device) override {
        backend_.attach_device(std::move(device));
    }
    void let_go_of_lost_device() override { backend_.let_go_of_lost_device(); }
    // Null while the backend has no GPU side, so callers must check. The pointer is borrowed and
    // keeps no device alive.
    pennon_render_gpu::Descriptors* drawing_device() override {
        auto* side = backend_.gpu_side();
        return side != nullptr ? side->descriptors.get() : nullptr;
    }
    pennon_render::ViewportSize viewport_dimensions() const override { return backend_.viewport_dimensions(); }
    const hybrid::ChangeBoard& changes() const override { return backend_.changes(); }

private:
    // Not owned: the backend must be destroyed after this object.
    hybrid::HybridRenderBackend& backend_;
};

}  // namespace

std::unique_ptr<WindowRenderer> window_renderer_of(hybrid::HybridRenderBackend& hybrid) {
    return std::make_unique<HybridWindowRenderer>(hybrid);
}

}  // namespace pennon_player
