// The front's recording of one entry: background, anti-aliasing tier, the
// SDraw walk over the command list, and the hand-over of whole-frame counts.
#include "base/panic.hpp"
#include "render/command_list.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/sdraw.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::strata {

namespace {
// Restores the thread's FRAME flag when the recording ends.
class FrameFlag {
public:
    // The value found is kept so that a recording made inside another on the same thread leaves
    // the outer one's flag as it was.
    explicit FrameFlag(bool value) : saved_(FRAME) { FRAME = value; }
    ~FrameFlag() { FRAME = saved_; }
    FrameFlag(const FrameFlag&) = delete;
    FrameFlag& operator=(const FrameFlag&) = delete;

private:
    bool saved_;
};
}  // namespace

strata_cpu::RenderContext Strata::record_tracked(std::uint16_t width, std::uint16_t height, std::int32_t origin_x,
                                                 std::int32_t origin_y,
                                                 const std::optional<pennon_render::BitmapHandle>& background_bitmap,
                                                 std::optional<swf::Color> background_color, std::uint8_t quality,
                                                 bool transparent_target, pennon_render::CommandList commands,
                                                 std::set<std::string>& warned_set, bool track, PickedCommands picked) {
    // True just when there is neither a background bitmap nor a transparent target. It is set
    // before the walk and holds until this function returns, the last flush included.
    const FrameFlag frame(!background_bitmap && !transparent_target);
    auto ctx = strata_cpu::RenderContext::new_with(width, height, settings.threads, settings.level);
    ctx.dispatcher->set_origin(origin_x, origin_y);

    if (background_color) {
        const swf::Color c = *background_color;
        // A colour whose four channels are 0 draws no rectangle, while one with alpha 0 and
        // another channel set is still filled.
        if (c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0) {
            constexpr float k = 1.0f / 255.0f;
            // Bytes become fractions of 255, so 51 gives about 0.2 and 255 gives 1; the colour
            // channels are not multiplied by alpha here.
            ctx.paint = std::array<float, 4>{c.r * k, c.g * k, c.b * k, c.a * k};
            ctx.kept_ramp.reset();
            ctx.fill_rect(0, 0, width, height);
        }
    }
    if (background_bitmap) {
        SoftBitmap* bitmap = as_soft_bitmap(*background_bitmap);
        if (!bitmap) pennon::panic("Bitmap handle must be a software bitmap");
        // A software bitmap without a pixmap leaves the background undrawn instead of panicking.
        if (SharedPixmap pm = bitmap->pixmap()) {
            strata_cpu::ImagePaint image;
            image.source = std::move(pm);
            image.x_extend = image.y_extend = strata_common::Extend::Pad;
            image.quality = strata_common::ImageQuality::Low;
            image.opacity = 1.0f;
            ctx.paint = std::move(image);
            ctx.tint.reset();
            ctx.kept_ramp.reset();
            // A part of the bitmap drawn alone: its pixels under it, not the bitmap's corner.
            ctx.paint_transform =
                strata_common::curve::Affine::translate(-static_cast<double>(origin_x), -static_cast<double>(origin_y));
            ctx.fill_rect(0, 0, width, height);
            // Put back before the context goes to the handler, or the shift by the origin would
            // still be set when the command list is drawn.
            ctx.paint_transform = strata_common::curve::Affine::identity();
        }
    }
    if (quality == 0) ctx.aliasing_threshold = 128;
    if (track) ctx.dispatcher->track_drawn();

    HandlerSetup setup;
    setup.front = this;
    setup.warned = &warned_set;
    setup.origin_x = origin_x;
    setup.origin_y = origin_y;
    setup.width = width;
    setup.height = height;
    setup.quality = quality;
    setup.transparent_target = transparent_target;
    setup.strip_class = transparent_target ? 2 : 0;
    // From here the handler owns the context, and `ctx` must not be used until take_context gives
    // it back. The setup carries bare pointers to this object and the caller's warning set, so
    // both have to outlive the handler.
    SDraw handler(std::move(ctx), setup);
    std::move(commands).execute(handler);
    // The picked commands go through the same handler before the pending layer is closed, so they
    // can still meet a layer that the drawing's own commands left open.
    if (picked.from) replay_picked(handler, *picked.from, picked.at);
    handler.close_pending_layer();

    // Both calls empty what the walk gathered per thread, so they have to run on the thread that
    // did the walk, and after it.
    strip_cache::flush_whole();
    hand_over_kept_paths();

    ctx = std::move(handler).take_context();
    stages::Scope scope(stages::Stage::Rasterize);
    ctx.dispatcher->flush();
    scope.end(0);
    return ctx;
}

std::optional<strata_cpu::Rows> Strata::record_rows_at(
    std::uint32_t width, std::uint32_t height, std::int32_t origin_x, std::int32_t origin_y,
    const std::optional<pennon_render::BitmapHandle>& background_bitmap, std::optional<swf::Color> background_color,
    std::uint8_t quality, bool transparent_target, pennon_render::CommandList commands,
    std::set<std::string>& warned_set) {
    // Checked before the casts below, which would turn 65536 into 0.
    if (width > 65535 || height > 65535) return std::nullopt;
    auto ctx = record_tracked(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), origin_x, origin_y,
                              background_bitmap, background_color, quality, transparent_target, std::move(commands),
                              warned_set, false);
    stages::Scope scope(stages::Stage::Rasterize);
    const strata_cpu::ImageRegistry none;
    auto rows = std::move(ctx).into_rows(none);
    scope.end(0);
    return rows;
}

}  // namespace pennon_render_software::strata
