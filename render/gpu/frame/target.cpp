/*
 * Holds the textures behind one drawn picture and decides how each render pass loads, stores and
 * resolves them. A target is built from a start (a clear, a copy, or a texture given by the
 * caller), and its multisampled frame buffer is made later by allocate_samples, which has to run
 * before attachments can describe a pass. The helper textures for stencil, blends and backdrop are
 * made on first request and then reused. Flags for first use, stencil use and owed resolve carry
 * state from pass to pass, so attachments are requested once per pass, in drawing order.
 * take_color_texture ends the target by handing out the finished picture and dropping the rest.
 */
#include "render/gpu/frame/target.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
constexpr const char* kNoFrameBuffer = "Samples must be allocated before the target is drawn to";
// The usages of a single-sampled texture a picture is drawn into or resolved into.
constexpr std::uint32_t kColorTextureUsage = TextureCopySrc | TextureCopyDst | TextureBinding | TextureRenderAttachment;
}  // namespace

// Ties the texture to its pool: the destructor or a later assignment gives it back. The pool is
// held by plain pointer, so it must outlive this object.
TargetTexture TargetTexture::pooled(TexturePool& pool, pennon_webgpu::Texture texture) {
    TargetTexture t;
    t.texture_ = std::move(texture);
    t.pool_ = &pool;
    return t;
}

// Leaves pool_ unset, so destroying the holder only drops its own handle and the texture never
// enters a pool.
TargetTexture TargetTexture::shared(pennon_webgpu::Texture texture) {
    TargetTexture t;
    t.texture_ = std::move(texture);
    return t;
}

// The source loses its pool pointer as well as its texture; otherwise both destructors would call
// give on the same pool.
TargetTexture::TargetTexture(TargetTexture&& other) noexcept : texture_(std::move(other.texture_)), pool_(other.pool_) {
    other.texture_ = nullptr;
    other.pool_ = nullptr;
}

// The texture held so far goes back to its own pool before being overwritten. The self check
// matters: without it, assigning an object to itself would give its texture away and leave it
// empty.
TargetTexture& TargetTexture::operator=(TargetTexture&& other) noexcept {
    if (this != &other) {
        if (pool_) pool_->give(std::move(texture_));
        texture_ = std::move(other.texture_);
        pool_ = other.pool_;
        other.texture_ = nullptr;
        other.pool_ = nullptr;
    }
    return *this;
}

TargetTexture::~TargetTexture() {
    if (pool_) pool_->give(std::move(texture_));
}

// Takes the texture out of the pool's cycle. With pool_ cleared the destructor gives nothing back,
// so the caller alone decides what happens to the result.
pennon_webgpu::Texture TargetTexture::release() {
    pool_ = nullptr;
    pennon_webgpu::Texture out = std::move(texture_);
    texture_ = nullptr;
    return out;
}

bool TargetStart::starts_opaque() const {
    if (const auto* c = std::get_if<Clear>(&kind)) return c->color.a >= 1.0;
    if (const auto* e = std::get_if<ExistingCleared>(&kind)) return e->color.a >= 1.0;
    if (const auto* e = std::get_if<Existing>(&kind)) return e->opaque;
    return false;
}

// An empty result means the first pass must load pixels instead of clearing; attachments and
// ensure_cleared both rely on this.
std::optional<Color> TargetStart::clear_color() const {
    if (const auto* c = std::get_if<Clear>(&kind)) return c->color;
    if (const auto* e = std::get_if<ExistingCleared>(&kind)) return e->color;
    return std::nullopt;
}

CommandTarget::CommandTarget(Descriptors& d, TexturePool& pool, TargetStart start)
    : d_(&d), pool_(&pool), start_(std::move(start)) {}

CommandTarget::~CommandTarget() = default;

// Builds the target without recording any GPU work, so starting pixels are not yet in place. The
// start picks the colour texture: Clear and CopyOf take a fresh one from the pool, the other kinds
// draw into the texture they were given. With more than one sample that texture becomes the
// resolve buffer and the frame buffer stays empty until allocate_samples; with one sample it is
// the frame buffer itself.
CommandTarget CommandTarget::made(Descriptors& d, TexturePool& pool, std::uint32_t origin_x, std::uint32_t origin_y,
                                  Extent3d size, TextureFormat format, std::uint32_t sample_count, TargetStart start,
                                  bool may_fetch) {
    CommandTarget t(d, pool, std::move(start));
    t.origin_x_ = origin_x;
    t.origin_y_ = origin_y;
    t.size_ = {size.width, size.height, 1};
    t.format_ = format;
    t.sample_count_ = sample_count;
    t.may_fetch_ = may_fetch;
    t.globals_ = &pool.get_globals(d, size.width, size.height);
    const bool multisampled = sample_count > 1;
    std::visit(
        [&](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, TargetStart::Clear> || std::is_same_v<S, TargetStart::CopyOf>) {
                // Drawn into, a single-sampled texture may be read by framebuffer fetch.
                const std::uint32_t fetch = !multisampled && may_fetch ? fetch_usage(d) : 0;
                TargetTexture own = TargetTexture::pooled(
                    pool, pool.take(d, {"picture", t.size_, 1, 1, format, kColorTextureUsage | fetch}));
                if (multisampled) t.resolve_buffer_ = std::move(own);
                else t.frame_buffer_ = std::move(own);
            } else {
                TargetTexture given = TargetTexture::shared(s.texture);
                if (multisampled) t.resolve_buffer_ = std::move(given);
                else t.frame_buffer_ = std::move(given);
            }
        },
        t.start_.kind);
    perf::LAYERS.fetch_add(1, std::memory_order_relaxed);
    return t;
}

// Returns the texture whose pixels have to be brought in first, or null. A single-sampled Existing
// start gives null because its texture is already the frame buffer and a plain load finds the
// pixels there. The pointer refers into start_, so it lasts no longer than the target.
const pennon_webgpu::Texture* CommandTarget::start_source() const {
    // A start over pixels: the frame buffer starts from them. A multisampled target's samples
    // are drawn from the texture (they are not kept anywhere else).
    const pennon_webgpu::Texture* source = nullptr;
    if (const auto* c = std::get_if<TargetStart::CopyOf>(&start_.kind)) source = &c->texture;
    if (const auto* e = std::get_if<TargetStart::Existing>(&start_.kind); e && multisampled()) source = &e->texture;
    return source;
}

// Size and format come from the given texture, and the origin is 0, 0. Only Existing and
// ExistingCleared are accepted. Existing with several samples panics too, since filling the
// samples needs a recorded pass and there is no encoder here; new_inner handles that case.
CommandTarget CommandTarget::over_texture(Descriptors& d, TexturePool& pool, TargetStart start,
                                          std::uint32_t sample_count) {
    const pennon_webgpu::Texture* given = nullptr;
    if (const auto* e = std::get_if<TargetStart::Existing>(&start.kind)) given = &e->texture;
    if (const auto* e = std::get_if<TargetStart::ExistingCleared>(&start.kind)) given = &e->texture;
    if (!given) pennon::panic("A target over a texture starts from that texture");
    const auto& desc = texture_descriptor(*given);
    CommandTarget t =
        made(d, pool, 0, 0, {desc.size.width, desc.size.height, 1}, desc.format, sample_count, std::move(start), false);
    if (t.start_source()) pennon::panic("A target over a texture whose samples need drawing takes an encoder");
    return t;
}

// Makes the target and records whatever brings its starting pixels in. CopyOf with 4 samples
// copies the source into the resolve buffer and also draws it into the samples; CopyOf with 1
// sample is a single copy into the frame buffer; Existing with 4 samples only draws the samples.
// These commands must come before the target's first pass, which loads their result.
CommandTarget CommandTarget::new_inner(Descriptors& d, TexturePool& pool, std::uint32_t origin_x,
                                       std::uint32_t origin_y, Extent3d size, TextureFormat format,
                                       std::uint32_t sample_count, TargetStart start, CommandEncoder& encoder,
                                       bool may_fetch) {
    CommandTarget t = made(d, pool, origin_x, origin_y, size, format, sample_count, std::move(start), may_fetch);
    const bool multisampled = sample_count > 1;
    const pennon_webgpu::Texture* source = t.start_source();
    if (!source) return t;
    const bool copy = std::holds_alternative<TargetStart::CopyOf>(t.start_.kind);
    if (copy && t.resolve_buffer_ && t.resolve_buffer_->texture())
        encoder.copy_texture_to_texture({*source, 0, {}}, {t.resolve_buffer_->texture(), 0, {}}, t.size_);
    // A texture copy needs equal sample counts on both sides, so multisampled contents are drawn
    // by a pipeline instead.
    if (multisampled) {
        t.allocate_samples(false, true);
        if (t.frame_buffer_ && t.frame_buffer_->texture())
            run_copy_pipeline(d, encoder, *source, t.frame_buffer_->texture());
    } else if (t.frame_buffer_ && t.frame_buffer_->texture()) {
        encoder.copy_texture_to_texture({*source, 0, {}}, {t.frame_buffer_->texture(), 0, {}}, t.size_);
    }
    return t;
}

// Reads implicit_, so that flag must be settled before the call. Implicit samples on a device with
// transient attachments get no copy or binding usage, as nothing can read them once their pass has
// ended.
std::uint32_t CommandTarget::frame_buffer_usage() const {
    const std::uint32_t fetch = may_fetch_ ? fetch_usage(*d_) : 0;
    if (implicit_ && d_->transient_attachments) return TextureRenderAttachment | TextureTransientAttachment | fetch;
    if (d_->region_resolves) return TextureRenderAttachment | TextureCopySrc | fetch;
    if (d_->backend == Api::Gl) return TextureRenderAttachment | fetch;
    return TextureRenderAttachment | TextureBinding | fetch;
}

// Makes the frame buffer once; later calls return at once and their arguments have no effect, so
// the first caller decides whether the samples are implicit. For example, on GL without transient
// attachments, passing blends_or_stencil as true makes the samples stored ones even when
// only_plain_draws is true.
void CommandTarget::allocate_samples(bool only_plain_draws, bool blends_or_stencil) {
    if (frame_buffer_) return;
    // Implicit: the samples live only within the one pass that draws them.
    bool may_be_implicit = true;
    if (d_->backend == Api::Gl) {
        if (d_->transient_attachments) may_be_implicit = d_->implicit_msaa();
        else may_be_implicit = !blends_or_stencil && multisampled() && resolve_buffer_ && d_->implicit_msaa();
    }
    // Samples started from a texture's pixels are loaded, so they are kept.
    const bool loads = std::holds_alternative<TargetStart::Existing>(start_.kind) ||
                       std::holds_alternative<TargetStart::CopyOf>(start_.kind);
    // Set before the pool is asked for a texture, because frame_buffer_usage depends on it.
    implicit_ = only_plain_draws && may_be_implicit && !loads;
    frame_buffer_ = TargetTexture::pooled(
        *pool_, pool_->take(*d_, {"frame buffer", size_, 1, sample_count_, format_, frame_buffer_usage()}));
}

// Describes the colour side of the next pass and moves the target's state on. After a Clear start
// the first call yields LoadOp::Clear and the second LoadOp::Load, so a call whose result is not
// used for a pass would lose the clear.
ColorAttachment CommandTarget::attachments(bool resolve) {
    if (!frame_buffer_) pennon::panic(kNoFrameBuffer);
    ColorAttachment color;
    if (first_use_pending_) {
        first_use_pending_ = false;
        if (auto clear = start_.clear_color()) {
            color.load = LoadOp::Clear;
            color.clear = *clear;
        } else {
            color.load = LoadOp::Load;
        }
    } else {
        // An implicit frame buffer's samples are gone after its one pass.
        if (implicit_) pennon::panic("An implicitly multisampled target is drawn in one pass");
        color.load = LoadOp::Load;
    }
    color.view = frame_buffer_->texture();
    color.store = !implicit_;
    // Without a resolve buffer the frame buffer is the picture, and there is nothing to resolve.
    if (!resolve_buffer_) return color;
    // The copies read the samples themselves, so the resolve waits for a pass that needs it.
    if (!resolve && copies_resolve()) {
        resolve_owed_ = true;
        return color;
    }
    color.resolve_target = resolve_buffer_->texture();
    resolve_owed_ = false;
    return color;
}

// Performs a resolve that attachments put off. The pass draws nothing: it loads the stored
// samples, and its end writes them to the resolve buffer. Needed before the resolve buffer is
// read, which otherwise lacks the latest drawing.
void CommandTarget::settle_resolve(CommandEncoder& encoder) {
    if (!resolve_owed_) return;
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    ColorAttachment color = attachments();
    RenderPass pass = encoder.begin_render_pass({"Resolve", {color}, std::nullopt});
    pass.end();
}

// Makes the clear happen even if no pass was ever drawn. It does nothing once a pass has used the
// target, or when the start has no clear colour and the pixels are already there.
void CommandTarget::ensure_cleared(CommandEncoder& encoder) {
    if (!first_use_pending_ || !start_.clear_color()) return;
    // A multisampled picture with no batch yet clears through a frame buffer of one pass.
    allocate_samples(true, false);
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    ColorAttachment color = attachments();
    if (color.resolve_target) perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    RenderPass pass = encoder.begin_render_pass({"", {color}, std::nullopt});
    pass.end();
}

// Creates the stencil texture on first use with the colour target's size and sample count, which
// attachments of one pass must share. The first pass clears it and later ones load it, so stencil
// contents carry over between passes unless the samples are implicit.
std::optional<DepthStencilAttachment> CommandTarget::stencil_attachment() {
    if (!stencil_) {
        const std::uint32_t transient =
            implicit_ && d_->transient_attachments ? std::uint32_t{TextureTransientAttachment} : 0u;
        stencil_ = TargetTexture::pooled(
            *pool_, pool_->take(*d_, {"stencil", size_, 1, sample_count_, TextureFormat::Depth24PlusStencil8,
                                      TextureRenderAttachment | transient}));
    }
    if (!stencil_->texture()) return std::nullopt;
    DepthStencilAttachment a;
    a.view = stencil_->texture();
    a.stencil_load = stencil_used_ ? LoadOp::Load : LoadOp::Clear;
    a.store = !implicit_;
    stencil_used_ = true;
    return a;
}

// Hands out a texture of the target's size without filling it; it may still hold an earlier
// blend's pixels, or those of a previous pool user.
const TargetTexture& CommandTarget::update_blend_buffer() {
    if (!blend_buffer_)
        blend_buffer_ = TargetTexture::pooled(
            *pool_,
            pool_->take(*d_, {"blend buffer", size_, 1, 1, format_, TextureCopySrc | TextureCopyDst | TextureBinding}));
    return *blend_buffer_;
}

// Returns null when the pool yields no texture. That empty result is kept in snapshot_, so later
// calls return null without trying again. The backdrop's pixels are not copied here.
const CommandTarget::Snapshot* CommandTarget::snapshot_backdrop() {
    if (!snapshot_) {
        Snapshot s;
        s.texture = TargetTexture::pooled(
            *pool_, pool_->take(*d_, {"backdrop", size_, 1, 1, format_,
                                      TextureCopySrc | TextureCopyDst | TextureBinding | TextureRenderAttachment}));
        if (s.texture) {
            DrawingState& state = drawing_state(*d_);
            BindGroupEntry entries[2];
            entries[0].binding = 0;
            entries[0].texture = s.texture.texture();
            entries[1].binding = 1;
            entries[1].sampler = state.samplers[sampler_index(false, false)];
            s.bind_group = d_->device.create_bind_group(state.layouts.bitmap, entries);
        }
        snapshot_ = std::move(s);
    }
    return snapshot_->texture ? &*snapshot_ : nullptr;
}

// Cached against the current frame buffer, so the samples must be allocated first.
const BindGroup& CommandTarget::resolve_bind_group() {
    if (!resolve_bind_group_) {
        if (!frame_buffer_) pennon::panic(kNoFrameBuffer);
        BindGroupEntry entry;
        entry.binding = 0;
        entry.texture = frame_buffer_->texture();
        resolve_bind_group_ = d_->device.create_bind_group(d_->spare_layout(), std::span(&entry, 1));
    }
    return resolve_bind_group_;
}

// The resolve buffer wins when there is one, since the frame buffer then holds only samples.
// Moving it out clears its pool pointer in the member, so the resets below return just the
// leftover textures. Bind groups are dropped too, as they refer to those textures. The target
// can't be drawn to afterwards.
TargetTexture CommandTarget::take_color_texture() && {
    TargetTexture out;
    if (resolve_buffer_) out = std::move(*resolve_buffer_);
    else if (frame_buffer_) out = std::move(*frame_buffer_);
    else pennon::panic("A target without a resolve buffer has its frame buffer");
    resolve_buffer_.reset();
    frame_buffer_.reset();
    resolve_bind_group_ = nullptr;
    fetch_binds_ = nullptr;
    blend_buffer_.reset();
    snapshot_.reset();
    stencil_.reset();
    globals_ = nullptr;
    return out;
}

const BindGroup& CommandTarget::snapshot_binds() const {
    static const BindGroup kNone;
    return snapshot_ ? snapshot_->bind_group : kNone;
}

const pennon_webgpu::Texture& CommandTarget::snapshot() const {
    static const pennon_webgpu::Texture kNone;
    return snapshot_ ? snapshot_->texture.texture() : kNone;
}

// A single-sampled frame buffer may be the caller's own texture, so its actual usage is checked
// rather than what the device offers. The multisampled answer is available even before the samples
// are allocated.
bool CommandTarget::fetches() const {
    if (!may_fetch_) return false;
    // A multisampled target's frame buffer is made here, with the usage where fetch is usable.
    if (multisampled()) return fetch_usage(*d_) != 0;
    return frame_buffer_ && frame_buffer_->texture() &&
           (texture_descriptor(frame_buffer_->texture()).usage & TextureInputAttachment) != 0;
}

// Gives a null group while there is no frame buffer or it lacks the input usage. Nothing is cached
// in that case, so a later call tries again.
const BindGroup& CommandTarget::fetch_binds() {
    if (!fetch_binds_ && frame_buffer_ && frame_buffer_->texture() &&
        (texture_descriptor(frame_buffer_->texture()).usage & TextureInputAttachment)) {
        BindGroupEntry entry;
        entry.binding = 0;
        entry.texture = frame_buffer_->texture();
        fetch_binds_ = d_->device.create_bind_group(drawing_state(*d_).layouts.input, std::span(&entry, 1));
    }
    return fetch_binds_;
}

// The finished picture if no resolve is owed; with one owed, the resolve buffer is behind the
// samples until settle_resolve has been recorded. Before any texture exists a static null texture
// is returned, which keeps the reference valid.
const pennon_webgpu::Texture& CommandTarget::color_texture() const {
    static const pennon_webgpu::Texture kNone;
    if (resolve_buffer_) return resolve_buffer_->texture();
    if (frame_buffer_) return frame_buffer_->texture();
    return kNone;
}

}  // namespace pennon_render_gpu
