// Leaf kinds drawn into the frame: shape and morph meshes chosen per drawing
// scale, bitmaps and video frames by their renderer handles.
#include "core/render_display/render_kinds.hpp"

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/display/kinds.hpp"
#include "core/display/tessellation_cache.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library_source.hpp"
#include "core/render_display/render_data.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "render/shape_distill.hpp"

namespace pennon_render_display {

using pennon_display::DisplayObject;
using pennon_display::MeshAnswer;
using pennon_display::MeshMode;

namespace {

// Shared fallback for a render that has neither a library entry nor a source of its own.
// bitmaps_for returns a reference, so this has to be an object that outlives the call.
pennon_render::NullBitmapSource no_bitmaps;

// The scale comes from the top of the transform stack, so the object's own transform must already
// be pushed when this is called.
pennon_display::MeshRequest request_of(const RenderContext& ctx) {
    pennon_display::MeshRequest r;
    r.mode = ctx.mesh_mode();
    r.now = ctx.clock_ms;
    r.frame = ctx.render_number;
    r.scale = ctx.drawing_scale();
    r.second_started = ctx.second_started;
    return r;
}

// The object's movie library when the render has the player's library, else
// the render's own source.
pennon_render::BitmapSource& bitmaps_for(const DisplayObject& o, const RenderContext& ctx,
                                         std::optional<pennon_library::MovieLibrarySource>& holder) {
    // The returned reference may point into `holder`, so the caller has to keep it alive until the
    // mesh is registered. The holder stays empty when one of the fallbacks is used.
    if (ctx.library) {
        if (auto lib = ctx.library->library_for_movie(o.base().movie)) return holder.emplace(**lib);
    }
    return ctx.bitmaps ? *ctx.bitmaps : no_bitmaps;
}

bool counts_hairlines(MeshMode mode) { return mode == MeshMode::Stage || mode == MeshMode::ForceStrokes; }

// Gives the width in pixels: strokes of 60 and 10 twips give 0.5. Infinity means that no stroke
// sets a limit, either because the shape has none with a line style or because the renderer draws
// stroke widths itself.
float thinnest_stroke(const pennon_render::DistilledShape& shape, const pennon_render::DrawingPolicy& renderer) {
    float thinnest = std::numeric_limits<float>::infinity();
    if (renderer.draws_stroke_widths()) return thinnest;
    for (const auto& path : shape.paths) {
        if (path.kind != pennon_render::DistilledPath::Kind::Stroke || !path.line_style) continue;
        const float px = static_cast<float>(path.line_style->width.get()) / 20.0f;
        if (!std::isnan(px)) thinnest = std::min(thinnest, px);
    }
    return thinnest;
}

}  // namespace

// The order of the tests is the precedence: a cache filled during a draw to a target still answers
// DrawTarget, and forced strokes count only outside both.
MeshMode RenderContext::mesh_mode() const {
    if (draw_target) return MeshMode::DrawTarget;
    if (inside_cache) return MeshMode::InsideCache;
    if (force_stroke_redraw) return MeshMode::ForceStrokes;
    return MeshMode::Stage;
}

// The length of the transformed vector (1, 1) over the length of the original. A uniform scale of
// 2 gives sqrt((4 + 4) / 2) = 2, a quarter turn gives 1, and scales of 3 and 1 give sqrt((9 + 1) /
// 2), about 2.24. Translation plays no part.
float RenderContext::drawing_scale() const {
    const auto& m = transform_stack.transform().matrix;
    const float x = m.a + m.c;
    const float y = m.b + m.d;
    return std::sqrt((x * x + y * y) / 2.0f);
}

void render_graphic_mesh(const DisplayObject& o, RenderContext& ctx) {
    const auto& record = *o.as<pennon_display::GraphicRecord>();
    const auto& shared = record.shared;
    if (!shared || shared->shape.get().shape.empty()) return;
    const auto request = request_of(ctx);
    // The choice is render state of the instance, not a traced field.
    auto& choice = const_cast<pennon_display::GraphicRecord&>(record).mesh_choice;
    // The mesh cache decides from the instance's choice and the request whether a stored mesh is
    // good enough. Any answer other than Use leads to a new mesh below.
    const auto found = shared->meshes.find_for_object(choice, request.mode, request.now, request.frame, request.scale,
                                                      request.second_started);
    pennon_render::ShapeHandle handle;
    if (found.answer == MeshAnswer::Use) {
        handle = found.handle;
        // The flag is only ever raised here, never lowered, so it gathers over all shapes of one
        // offscreen drawing. Draw targets and cache contents do not raise it.
        if (ctx.is_offscreen && counts_hairlines(request.mode) && !ctx.drew_hairlines &&
            shared->meshes.strokes_off(request.now, request.scale))
            ctx.drew_hairlines = true;
    } else {
        if (found.answer == MeshAnswer::TessellateForQuality) ctx.renderer.note_meshes_remade();
        // A draw to a target leaves the held scale alone, so such a one-off drawing at another
        // scale does not replace the scale held for this instance.
        if (!ctx.draw_target) choice.held = request.scale;
        auto shape = pennon_render::DistilledShape::from(shared->shape.get());
        shape.id = shared->id;
        const float thinnest = thinnest_stroke(shape, ctx.renderer);
        std::optional<pennon_library::MovieLibrarySource> library_bitmaps;
        auto& bitmaps = bitmaps_for(o, ctx, library_bitmaps);
        // The mesh is built for the same scale it is stored under below; the two must stay equal,
        // or later lookups would be given a mesh of the wrong fineness.
        handle = ctx.renderer.register_shape_with_scale(shape, bitmaps, request.scale);
        if (!handle) return;
        // A mesh made while a bitmap was missing is drawn once and made again next time.
        if (!handle->is_missing_bitmaps()) {
            PENNON_DEBUG("pennon_core::display_object::graphic",
                         "Graphic id={} retessellated: new_scale={:.2f}, cache_size={}", shared->id, request.scale,
                         shared->meshes.size());
            // The cache has to get the handle before render_shape moves it away at the end.
            shared->meshes.insert(handle, request.scale, request.now, thinnest);
            if (ctx.render_data) ctx.render_data->note_shape(shared);
        }
    }
    ctx.commands.render_shape(std::move(handle), ctx.transform_stack.transform());
}

void render_morph_shape(const DisplayObject& o, RenderContext& ctx) {
    const auto request = request_of(ctx);
    std::optional<pennon_library::MovieLibrarySource> library_bitmaps;
    auto& bitmaps = bitmaps_for(o, ctx, library_bitmaps);
    auto drawn = pennon_timeline::morph_draw_handle(o, ctx.renderer, bitmaps, request);
    // Unlike a shape's mesh, a morph raises the flag without a look at the mesh mode.
    if (ctx.is_offscreen && drawn.strokes_off) ctx.drew_hairlines = true;
    // Noted before the handle is checked, so a morph that yields nothing to draw is noted as well.
    if (ctx.render_data) ctx.render_data->note_morph(o.as<pennon_timeline::MorphShapeRecord>()->shared);
    if (!drawn.handle) return;
    ctx.commands.render_shape(std::move(drawn.handle), ctx.transform_stack.transform());
}

void draw_video_frame(RenderContext& ctx, const std::optional<VideoFrame>& frame, std::uint32_t display_width,
                      std::uint32_t display_height, bool smoothing, bool expects_frame, VideoDrawState& state) {
    // A frame whose handle is null counts as missing, just like no frame at all.
    if (!frame || !frame->handle) {
        if (expects_frame && !state.said_no_frame) {
            PENNON_WARN("pennon_core::display_object::video", "Video has no decoded frame to render.");
            state.said_no_frame = true;
        }
        return;
    }
    // Rearms the warning: the next gap in the stream is logged again.
    state.said_no_frame = false;
    // A frame without pixels on a side has nothing to stretch.
    if (frame->width == 0 || frame->height == 0) return;
    // The display size goes through twips, as the stage measures it.
    const double width_px = std::round(static_cast<double>(display_width) * 20.0) / 20.0;
    const double height_px = std::round(static_cast<double>(display_height) * 20.0) / 20.0;
    pennon_render::Matrix stretch;
    // A 160 by 120 frame shown at 320 by 240 gets a = 2 and d = 2. The zero check above keeps
    // these divisions defined.
    stretch.a = static_cast<float>(width_px) / static_cast<float>(frame->width);
    stretch.d = static_cast<float>(height_px) / static_cast<float>(frame->height);
    pennon_render::Transform t = ctx.transform_stack.transform();
    // The stretch stands on the right, so it acts on the frame's pixels first and the object's own
    // transform then places the stretched picture. In the other order the object's translation
    // would be scaled too.
    t.matrix = t.matrix * stretch;
    ctx.commands.render_bitmap(frame->handle, t, smoothing, pennon_render::PixelSnapping::Never,
                               pennon_render::PixelRegion{0, 0, frame->width, frame->height});
}

}  // namespace pennon_render_display
