#include "core/debug_ui/preview_render.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/bitmap_tracking.hpp"
#include "core/bitmap/encode.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/gui_textures.hpp"
#include "core/debug_ui/png_file.hpp"
#include "core/debug_ui/preview_size.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/bitmap_draw.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_debug_ui {

namespace {

std::int32_t preview_twips(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

void render_preview(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                    pennon_core::UpdateContext& ctx) {
    window.rendered_preview.reset();
    const auto bounds = pennon_display::bounds_with_transform(object, pennon_render::Matrix::identity(),
                                                              pennon_display::BoundsMode::Content);
    const auto size = size_and_scale_for_bounds(bounds, window.preview_scale, window.preview_max_size);
    if (!size) return;
    // Up to 16384 x 16384 pixels: the budget is asked before anything is made.
    auto target = pennon_bitmap::BitmapData::try_new(size->width, size->height, true, 0);
    auto pixels = pennon_memory::admission::try_with_capacity_bytes(std::size_t{size->width} * size->height * 4,
                                                                    "a debug preview's pixels");
    if (!target || !pixels) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't render a preview of {} x {} pixels: out of memory", size->width,
                     size->height);
        return;
    }
    pennon_render_display::DrawOptions options;
    const auto s = static_cast<float>(size->scale);
    options.transform.matrix.a = s;
    options.transform.matrix.d = s;
    options.transform.matrix.tx = swf::Twips{preview_twips(-static_cast<double>(bounds.x_min.get()) * size->scale)};
    options.transform.matrix.ty = swf::Twips{preview_twips(-static_cast<double>(bounds.y_min.get()) * size->scale)};
    options.smoothing = true;
    options.quality = window.preview_quality.value_or(ctx.root.stage_settings.quality);
    options.swf_version = ctx.root.root_movie->version();
    pennon_library::Library library(ctx);
    options.library = &library;
    pennon_bitmap::BitmapTracking unkept;
    if (!pennon_render_display::draw(ctx.renderer, unkept, *target, object, options)) return;
    auto& raw = target->raw();
    raw.sync(ctx.renderer);
    const auto source = raw.pixels();
    if (source.size() != std::size_t{size->width} * size->height) return;
    pixels->resize(source.size() * 4);
    std::memcpy(pixels->data(), source.data(), pixels->size());
    window.rendered_preview =
        pennon_core::RenderedPreview{std::move(*pixels), size->width, size->height, new_image_version()};
}

std::string preview_texture_name(const pennon_display::DisplayObject& object) {
    return "do-preview-" + pennon_core::identity_text(object.gc().header()->payload());
}

void save_preview_as_png(const pennon_core::RenderedPreview& preview, const pennon_display::DisplayObject& object,
                         std::vector<pennon_core::Message>& messages) {
    auto png =
        premultiplied_png(std::span(preview.pixels.data(), preview.pixels.size()), preview.width, preview.height);
    if (!png) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't create png: {}", png.error());
        return;
    }
    messages.emplace_back(pennon_core::debug_message::SaveToFile{
        {pennon_core::identity_text(object.gc().header()->payload()) + ".png", std::move(*png)}});
}

}  // namespace pennon_debug_ui
