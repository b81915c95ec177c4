#pragma once
// A player's movie view as the all-GPU renderer's target: the renderer draws
// into the view's texture, which the window samples; a new size makes the
// view again.
#include "desktop/gui/movie/movie_view.hpp"
#include "render/gpu/view_target.hpp"

#include <functional>

namespace pennon_gui {

class MovieViewSource final : public pennon_render_gpu::ViewTarget::Source {
public:
    using MakeView = std::function<MovieView(std::uint32_t width, std::uint32_t height)>;
    MovieViewSource(MovieView view, MakeView make) : view_(std::move(view)), make_(std::move(make)) {}

    const MovieView& view() const { return view_; }
    // The view made again on a new device.
    void replace_view(MovieView view) { view_ = std::move(view); }

    std::uint32_t width() const override { return view_.width(); }
    std::uint32_t height() const override { return view_.height(); }
    pennon_webgpu::TextureFormat format() const override { return view_.format(); }
    void resize(std::uint32_t width, std::uint32_t height) override;
    pennon_webgpu::Texture get_next_texture(const pennon_render_gpu::Descriptors& descriptors) override {
        return view_.get_next_texture(descriptors);
    }
    pennon_webgpu::SubmissionIndex submit(const pennon_render_gpu::Descriptors& descriptors,
                                          std::optional<pennon_webgpu::CommandBuffer> writes,
                                          pennon_webgpu::CommandBuffer frame) override {
        return view_.submit(descriptors, std::move(writes), std::move(frame));
    }

private:
    MovieView view_;
    MakeView make_;
};

}  // namespace pennon_gui
