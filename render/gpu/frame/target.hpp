#pragma once
// The render target of one picture: the texture it ends in, and the
// attachments made when first needed (the multisampled frame buffer, the
// stencil buffer, the backdrop snapshot), with region copies into the snapshot.
#include "render/gpu/frame/commands.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;
class TexturePool;

class CommandTarget {
public:
    CommandTarget(Descriptors& descriptors, TexturePool& pool, const pennon_webgpu::Texture& target,
                  std::uint32_t sample_count, std::optional<pennon_webgpu::Color> clear, bool paint_clear);
    ~CommandTarget();
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    // Settles the multisampled frame buffer before the first pass (later calls do nothing): a
    // picture of plain draws in one pass, from a clear, keeps its samples only within that pass
    // (implicit multisampling: a transient attachment, resolved and not stored).
    void allocate_samples(bool only_plain_draws);
    bool implicit() const { return implicit_; }
    // The colour attachment of the next pass (it clears on the first one of a cleared start).
    pennon_webgpu::ColorAttachment color_attachment(pennon_webgpu::CommandEncoder& encoder);
    // The stencil attachment, made on first use (cleared then, kept after).
    std::optional<pennon_webgpu::DepthStencilAttachment> stencil_attachment();
    // Copies these regions of the target into the snapshot (made on first use); false without one.
    bool snapshot_regions(pennon_webgpu::CommandEncoder& encoder, std::span<const PixelRect> regions);
    const pennon_webgpu::Texture& snapshot() const { return snapshot_; }
    // The snapshot as group 3 of the draws that read it (made once it exists); none without a snapshot.
    const pennon_webgpu::BindGroup& snapshot_binds();
    // The colour attachment as group 3 of the draws that read it by framebuffer fetch (made on first
    // use); none where the attachment was not made for that.
    const pennon_webgpu::BindGroup& fetch_binds();
    // Whether passes on this target may read it by framebuffer fetch.
    bool fetches() const;
    const pennon_webgpu::Texture& target() const { return target_; }
    // A pass drew on the resolved target itself in these regions: the frame buffer's samples there are
    // stale and are taken from the target before the next pass.
    void drew_on_target(std::span<const PixelRect> regions);
    // A picture with no pass still gets its clear.
    void ensure_cleared(pennon_webgpu::CommandEncoder& encoder);
    bool multisampled() const { return sample_count_ > 1; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    Descriptors& d_;
    TexturePool& pool_;
    pennon_webgpu::Texture target_;
    pennon_webgpu::Texture frame_buffer_, stencil_, snapshot_;
    pennon_webgpu::BindGroup snapshot_binds_, fetch_binds_;
    std::uint32_t sample_count_, width_, height_;
    pennon_webgpu::TextureFormat format_;
    std::optional<pennon_webgpu::Color> clear_;
    bool cleared_ = false;
    bool frame_buffer_stale_ = false;  // wholly: taken from the target at the next pass
    std::vector<std::array<std::uint32_t, 4>> stale_regions_;
    bool stencil_used_ = false;
    bool samples_settled_ = false;
    bool implicit_ = false;
};

}  // namespace pennon_render_gpu
