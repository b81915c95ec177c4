#pragma once
// A window's view as the GPU renderer's target on the all-GPU path: the view
// itself belongs to the host (its texture is what the window samples), so the
// renderer reaches it through this small interface. Built beside the picture
// target in gpu_backend.cpp.
#include "render/webgpu/webgpu.hpp"

#include <memory>
#include <optional>

namespace pennon_render_gpu {

class Descriptors;

class ViewTarget {
public:
    // What the host's view does as a target.
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::uint32_t width() const = 0;
        virtual std::uint32_t height() const = 0;
        virtual pennon_webgpu::TextureFormat format() const = 0;
        // A new size: the view is made again at it.
        virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
        virtual pennon_webgpu::Texture get_next_texture(const Descriptors& descriptors) = 0;
        virtual pennon_webgpu::SubmissionIndex submit(const Descriptors& descriptors,
                                                      std::optional<pennon_webgpu::CommandBuffer> writes,
                                                      pennon_webgpu::CommandBuffer frame) = 0;
    };

    explicit ViewTarget(std::shared_ptr<Source> source) : source_(std::move(source)) {}

    std::uint32_t width() const { return source_->width(); }
    std::uint32_t height() const { return source_->height(); }
    pennon_webgpu::TextureFormat format() const { return source_->format(); }
    void resize(std::uint32_t width, std::uint32_t height) { source_->resize(width, height); }
    pennon_webgpu::Texture get_next_texture(const Descriptors& descriptors) {
        return source_->get_next_texture(descriptors);
    }
    pennon_webgpu::SubmissionIndex submit(const Descriptors& descriptors,
                                          std::optional<pennon_webgpu::CommandBuffer> writes,
                                          pennon_webgpu::CommandBuffer frame) {
        return source_->submit(descriptors, std::move(writes), std::move(frame));
    }
    const std::shared_ptr<Source>& source() const { return source_; }

private:
    std::shared_ptr<Source> source_;
};

}  // namespace pennon_render_gpu
