// The atlas's painter: the CPU renderer's own drawing of each outline into one
// transparent picture, so that a tile's coverage is what the CPU draws.
#include <cstring>

#include "render/bitmap_source.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_render_gpu {

namespace {

// Keeps one CPU renderer across calls, because the shape handles stored on the outlines were
// registered with it.
class CpuGlyphPainter final : public GlyphPainter {
public:
    // Gives back width * height * 4 bytes of RGBA without row padding, or nothing when the size is
    // zero or a step of the renderer fails.
    std::optional<std::vector<std::uint8_t>> paint(std::span<const Item> items, std::uint32_t width,
                                                   std::uint32_t height, pennon_render::StageQuality quality,
                                                   PaintAs as) override {
        if (width == 0 || height == 0) return std::nullopt;
        // Made at the first paint. Its own size can be 1 by 1, since the drawing goes into a
        // bitmap registered for each call.
        if (!cpu_) cpu_ = pennon_render_software::SoftwareRenderBackend::with_thread(1, 1);
        if (!cpu_) return std::nullopt;
        pennon_render::CommandList outlines;
        for (const Item& item : items) {
            // The handle stays on the outline, so painting it again at another scale or position
            // registers nothing. An empty bitmap source is enough for outlines from
            // glyph_outline_of(), which refuses bitmap fills.
            if (!item.outline->painted) {
                pennon_render::NullBitmapSource no_bitmaps;
                item.outline->painted = cpu_->register_shape(item.outline->shape, no_bitmaps);
            }
            // An outline without a handle is left out, and the rest of the picture is still
            // painted.
            if (!item.outline->painted) continue;
            pennon_render::Transform t;
            t.matrix = item.matrix;
            outlines.render_shape(item.outline->painted, t);
        }
        pennon_render::CommandList list;
        if (as == PaintAs::Mask) {
            // White over the whole picture through the outlines as its mask: the mask's coverage
            // is the CPU's own.
            pennon_render::Matrix whole;
            whole.a = static_cast<float>(width);
            whole.d = static_cast<float>(height);
            list.push_mask();
            // The outlines go in twice, once to build the mask and once between deactivating and
            // popping it, so the commands are cloned and not moved.
            for (const auto& c : outlines.commands()) list.commands().push_back(pennon_render::clone_command(c));
            list.activate_mask();
            list.draw_rect(swf::Color{255, 255, 255, 255}, whole);
            list.deactivate_mask();
            for (const auto& c : outlines.commands()) list.commands().push_back(pennon_render::clone_command(c));
            list.pop_mask();
        } else {
            list = std::move(outlines);
        }
        // Computed as size_t, so neither the row length nor the buffer size is worked out in 32
        // bits.
        const std::size_t row = std::size_t{width} * 4;
        auto target = cpu_->register_bitmap(pennon_render::Bitmap::make(
            width, height, pennon_render::BitmapFormat::Rgba, std::vector<std::uint8_t>(row * height, 0)));
        if (!target) return std::nullopt;
        auto sync = cpu_->render_offscreen(*target, std::move(list), quality,
                                           pennon_render::PixelRegion::for_whole_size(width, height));
        if (!sync) return std::nullopt;
        std::vector<std::uint8_t> out(row * height, 0);
        const auto read = cpu_->resolve_sync_handle(
            std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row_bytes) {
                // The renderer's rows may be longer than the picture's, so they are copied one by
                // one into packed rows. The bound stops before a row that is not wholly there, and
                // rows not copied stay transparent.
                for (std::uint32_t y = 0; y < height && std::size_t{y} * row_bytes + row <= rows.size(); ++y)
                    std::memcpy(out.data() + y * row, rows.data() + std::size_t{y} * row_bytes, row);
            });
        if (!read) return std::nullopt;
        return out;
    }

private:
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> cpu_;
};

}  // namespace

std::unique_ptr<GlyphPainter> cpu_glyph_painter() { return std::make_unique<CpuGlyphPainter>(); }

}  // namespace pennon_render_gpu
