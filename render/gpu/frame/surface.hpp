#pragma once
// Drawing one picture from a command list: recording turns it into chunks
// (frame/commands.hpp), and each batch of chunks becomes render passes on the
// picture's target (frame/target.hpp): runs of draw lists share a pass, blend
// groups copy what is under their blends and lay the layers over it.
#include "render/backend.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/texture_pool.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pennon_render_gpu {

class ActiveFrame;
class CacheAtlas;
class Descriptors;
class ShaderBlendRunner;

class Surface {
public:
    Surface(std::uint32_t width, std::uint32_t height, pennon_webgpu::TextureFormat format, std::uint32_t sample_count,
            pennon_render::StageQuality quality);
    ~Surface();

    // Draws `commands` into a target of the surface's size and format begun
    // as `start` and hands it back, cleared and complete. Under scissors, a
    // single-sampled texture cleared at the start keeps its pixels outside the
    // rectangles: the clear is painted inside them instead.
    // A frame passes BackdropSource::None: its Alpha and Erase blends are dropped.
    CommandTarget draw_commands(Descriptors& descriptors, ActiveFrame& frame, TexturePool& pool,
                                pennon_render::CommandList commands, TargetStart start,
                                BackdropSource backdrop_source = BackdropSource::ThisTarget);

    // A cache of the surface's size (transparent, single-sampled rgba8): its commands are recorded and,
    // when they make one batch of plain draw lists (no blends drawn apart, no layer atlas pages), queued
    // in `atlas` with `handle` and true is returned; otherwise they are drawn into `target` from a
    // transparent clear.
    bool draw_cache(Descriptors& descriptors, ActiveFrame& frame, TexturePool& pool,
                    pennon_render::CommandList commands, const pennon_render::BitmapHandle& handle,
                    const pennon_webgpu::Texture& target, CacheAtlas& atlas);
    // One page of a cache atlas in one pass ("Cache atlas"): each cache's lists drawn within its
    // rectangle with the globals of its own size, then given back. `page` is the page's texture.
    struct PagePlace {
        PixelRect rect;
        std::vector<Chunk>* chunks;
    };
    static void draw_cache_page(Descriptors& descriptors, ActiveFrame& frame, TexturePool& pool,
                                const pennon_webgpu::Texture& page, std::uint32_t sample_count,
                                pennon_render::StageQuality quality, std::span<const PagePlace> places);

    // Limits the next pictures to these rectangles (target pixels), each
    // top-level command drawn only in those its hint names (bit i: rectangle i
    // modulo 8). A clear then applies inside the rectangles only.
    void set_scissors(std::vector<pennon_render::PixelRegion> rects, std::vector<std::uint8_t> hints) {
        scissors_ = Scissors{std::move(rects), std::move(hints)};
    }
    void clear_scissors() { scissors_.reset(); }
    // Test switch: every complex blend in a group of its own.
    void set_group_each_blend(bool on) { group_each_blend_ = on; }
    // Who runs Pixel Bender blend shaders; none: such blends are laid over as Normal.
    void set_shader_blends(std::shared_ptr<ShaderBlendRunner> runner) { shader_blends_ = std::move(runner); }
    void set_glyphs(GlyphAtlas* glyphs) { glyphs_ = glyphs; }
    // The target's top-left pixel in frame pixels (a layer's place in its picture).
    void set_origin(std::uint32_t x, std::uint32_t y) { origin_ = {x, y}; }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t sample_count() const { return sample_count_; }

private:
    struct Scissors {
        std::vector<pennon_render::PixelRegion> rects;
        std::vector<std::uint8_t> hints;
    };
    friend class SurfaceBatch;
    std::optional<Scissors> scissors_;
    std::uint32_t width_, height_;
    pennon_webgpu::TextureFormat format_;
    std::uint32_t sample_count_;
    pennon_render::StageQuality quality_;
    bool group_each_blend_ = false;
    std::pair<std::uint32_t, std::uint32_t> origin_{0, 0};
    std::shared_ptr<ShaderBlendRunner> shader_blends_;
    GlyphAtlas* glyphs_ = nullptr;
    std::shared_ptr<Pipelines> pipelines_;
    pennon_webgpu::BindGroup globals_group_;
};

}  // namespace pennon_render_gpu
