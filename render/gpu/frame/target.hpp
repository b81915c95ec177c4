#pragma once
// The render target of one picture: its colour texture, and for a
// multisampled picture the frame buffer it resolves from, with the buffers
// made only when the picture needs them (stencil buffer, the shader blends'
// copy, the backdrop snapshot, the shader resolve's bind group), the first
// clear and the region copies of its pixels.
#include "render/gpu/frame/commands.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace pennon_render_gpu {

class Descriptors;
class TexturePool;
struct Globals;

// A texture a target draws into or hands out: the pool's (given back when
// dropped) or one handed in by the caller (only let go of).
class TargetTexture {
public:
    TargetTexture() = default;
    static TargetTexture pooled(TexturePool& pool, pennon_webgpu::Texture texture);
    static TargetTexture shared(pennon_webgpu::Texture texture);
    TargetTexture(TargetTexture&& other) noexcept;
    TargetTexture& operator=(TargetTexture&& other) noexcept;
    ~TargetTexture();

    const pennon_webgpu::Texture& texture() const { return texture_; }
    explicit operator bool() const { return static_cast<bool>(texture_); }
    // Hands the texture over; a pooled one is then the receiver's to give back.
    pennon_webgpu::Texture release();

private:
    pennon_webgpu::Texture texture_;
    TexturePool* pool_ = nullptr;
};

// How a target begins.
struct TargetStart {
    // A texture of its own, cleared to the colour by the first pass.
    struct Clear {
        pennon_webgpu::Color color;
    };
    // A texture of its own holding a copy of this one's pixels; never cleared.
    struct CopyOf {
        pennon_webgpu::Texture texture;
    };
    // This texture, cleared to the colour by the first pass.
    struct ExistingCleared {
        pennon_webgpu::Texture texture;
        pennon_webgpu::Color color;
    };
    // This texture over its present pixels; `opaque` when they are.
    struct Existing {
        pennon_webgpu::Texture texture;
        bool opaque = false;
    };
    std::variant<Clear, CopyOf, ExistingCleared, Existing> kind;

    bool starts_opaque() const;
    // The colour of the first pass's clear; none for a start over pixels.
    std::optional<pennon_webgpu::Color> clear_color() const;
};

// The packing of a region's origin into the shader resolve's instance index.
constexpr std::uint32_t resolve_instance(std::uint32_t x0, std::uint32_t y0) { return y0 * 65536 + x0; }

class CommandTarget {
public:
    // The snapshot of the backdrop and its bind group (group 3 of backdrop draws).
    struct Snapshot {
        TargetTexture texture;
        pennon_webgpu::BindGroup bind_group;
    };

    static CommandTarget new_inner(Descriptors& descriptors, TexturePool& pool, std::uint32_t origin_x,
                                   std::uint32_t origin_y, pennon_webgpu::Extent3d size,
                                   pennon_webgpu::TextureFormat format, std::uint32_t sample_count, TargetStart start,
                                   pennon_webgpu::CommandEncoder& encoder, bool may_fetch);
    // A target over a given texture (`Existing` or `ExistingCleared`) whose start draws nothing:
    // single-sampled, or cleared by its first pass.
    static CommandTarget over_texture(Descriptors& descriptors, TexturePool& pool, TargetStart start,
                                      std::uint32_t sample_count);
    CommandTarget(CommandTarget&&) noexcept = default;
    CommandTarget& operator=(CommandTarget&&) = delete;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    ~CommandTarget();

    // The colour attachment of the next pass: the first one clears for a cleared start, every
    // other loads; an implicit frame buffer is not stored. Without `resolve`, a target whose
    // copies resolve what they read is not resolved by the pass (the resolve is owed).
    pennon_webgpu::ColorAttachment attachments(bool resolve = true);
    // Resolves a frame buffer whose last passes skipped their resolve, before the picture is read.
    void settle_resolve(pennon_webgpu::CommandEncoder& encoder);
    // A picture with no pass yet still gets its clear.
    void ensure_cleared(pennon_webgpu::CommandEncoder& encoder);
    // Makes the multisampled frame buffer (the first call of a target without one acts): a
    // picture of plain draws in one pass may keep its samples only within that pass.
    void allocate_samples(bool only_plain_draws, bool blends_or_stencil);
    // The stencil attachment, made on first use (cleared then, loaded after).
    std::optional<pennon_webgpu::DepthStencilAttachment> stencil_attachment();
    // The whole-picture copy shader blends read, made on first use.
    const TargetTexture& update_blend_buffer();
    // The whole-picture backdrop snapshot, made on first use; none where it cannot be made.
    const Snapshot* snapshot_backdrop();
    // The multisampled frame buffer bound for the shader resolve of regions, made on first use.
    const pennon_webgpu::BindGroup& resolve_bind_group();
    // A texture of the region's size holding its pixels (resolved where the target is multisampled).
    TargetTexture copy_to_blend_buffer(pennon_webgpu::CommandEncoder& encoder, const PixelRect& region);
    // Copies these regions into the snapshot at their places; false without a snapshot.
    bool snapshot_regions(pennon_webgpu::CommandEncoder& encoder, std::span<const PixelRect> regions);
    // A multisampled frame buffer's samples in these regions become the colour texture's pixels
    // (after a pass drew on the colour texture itself).
    void take_samples_from_color_texture(pennon_webgpu::CommandEncoder& encoder, std::span<const PixelRect> regions);
    // The colour texture (the resolve buffer, else the frame buffer); the rest is let go of.
    TargetTexture take_color_texture() &&;

    // The snapshot as group 3 of the draws that read it; none before the snapshot exists.
    const pennon_webgpu::BindGroup& snapshot_binds() const;
    const pennon_webgpu::Texture& snapshot() const;
    // The frame buffer as group 3 of the draws that read it by framebuffer fetch (made on first
    // use); none where it was not made for that.
    const pennon_webgpu::BindGroup& fetch_binds();
    // Whether passes on this target may read it by framebuffer fetch.
    bool fetches() const;
    // Whether regions of the picture can be copied out (for backdrops and blends).
    bool copyable() const;
    // The texture the picture ends in (the resolve buffer, else the frame buffer).
    const pennon_webgpu::Texture& color_texture() const;
    const Globals& globals() const { return *globals_; }
    bool implicit() const { return implicit_; }
    bool multisampled() const { return sample_count_ > 1; }
    std::uint32_t sample_count() const { return sample_count_; }
    std::uint32_t width() const { return size_.width; }
    std::uint32_t height() const { return size_.height; }
    std::uint32_t origin_x() const { return origin_x_; }
    std::uint32_t origin_y() const { return origin_y_; }
    pennon_webgpu::TextureFormat format() const { return format_; }

private:
    CommandTarget(Descriptors& descriptors, TexturePool& pool, TargetStart start);
    static CommandTarget made(Descriptors& descriptors, TexturePool& pool, std::uint32_t origin_x,
                              std::uint32_t origin_y, pennon_webgpu::Extent3d size, pennon_webgpu::TextureFormat format,
                              std::uint32_t sample_count, TargetStart start, bool may_fetch);
    // The texture a start's pixels are copied or drawn from; none for a start that clears.
    const pennon_webgpu::Texture* start_source() const;
    std::uint32_t frame_buffer_usage() const;
    // The single-sampled texture region copies read (the resolve buffer, else the frame buffer).
    const pennon_webgpu::Texture& readable() const;
    // Whether the frame buffer's samples are never resolved by a pass (copies read them by resolving).
    bool copies_resolve() const;

    Descriptors* d_;
    TexturePool* pool_;
    std::optional<TargetTexture> resolve_buffer_;
    TargetStart start_;
    const Globals* globals_ = nullptr;
    std::optional<TargetTexture> frame_buffer_;
    pennon_webgpu::BindGroup resolve_bind_group_;
    std::optional<TargetTexture> blend_buffer_;
    std::optional<Snapshot> snapshot_;
    std::optional<TargetTexture> stencil_;
    std::uint32_t origin_x_ = 0, origin_y_ = 0;
    pennon_webgpu::Extent3d size_;
    pennon_webgpu::TextureFormat format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::uint32_t sample_count_ = 1;
    bool may_fetch_ = false;
    bool implicit_ = false;
    bool first_use_pending_ = true;
    bool stencil_used_ = false;
    bool resolve_owed_ = false;
    pennon_webgpu::BindGroup fetch_binds_;
};

}  // namespace pennon_render_gpu
