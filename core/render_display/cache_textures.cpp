// Cache textures, frame textures, the recording of a cache's commands and the
// redraw line.
#include "core/render_display/cache_textures.hpp"

#include <atomic>
#include <cmath>
#include <string>

#include "base/log.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/render_display/cache_admission.hpp"
#include "core/render_display/cache_path.hpp"
#include "core/render_display/cache_sharing.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/render_object.hpp"
#include "memory/player_registry.hpp"
#include "wstr/utf8.hpp"

namespace pennon_render_display {

using pennon_display::BitmapCache;
using pennon_display::DisplayObject;

namespace {

// Each warning is logged once per run: `exchange` returns the old value and sets the flag in one
// step, so two threads can't both log it.
std::atomic<bool> g_frame_texture_note{false};
std::atomic<bool> g_frame_texture_ceiling_note{false};

// Without an opaque background the colour is fully transparent. The result both clears the texture
// and enters the sharing key, so objects with different backgrounds don't share.
swf::Color background_of(const DisplayObject& o) {
    const auto* rare = o.base().rare_or_null();
    if (rare && rare->opaque_background) return *rare->opaque_background;
    return swf::Color{0, 0, 0, 0};
}

// Rounds up to a multiple of 64: 100 gives 128, and 64 stays 64. The sum is done in 64 bits so
// that it can't wrap; a result past 32 bits gives `n` back unrounded, and 0 stays 0.
std::uint32_t round64(std::uint32_t n) {
    const std::uint64_t r = (std::uint64_t{n} + 63) / 64 * 64;
    return r > 0xFFFFFFFFull || r == 0 ? n : static_cast<std::uint32_t>(r);
}

// Draws nothing yet: the texture is filled when the entries of `cache_draws` are carried out. The
// filters are scaled on copies, so the caller's list, which is also used for the sharing key,
// keeps its unscaled values. The entry must go at the end, since `cache_texture_for` takes the
// last index as its own.
void queue_entry(RenderContext& ctx, pennon_render::BitmapHandle texture, pennon_render::CommandList commands,
                 swf::Color clear, const std::vector<pennon_render::Filter>& filters) {
    pennon_render::BitmapCacheEntry entry;
    entry.handle = std::move(texture);
    entry.commands = std::move(commands);
    entry.clear = clear;
    for (const auto& f : filters) {
        auto scaled = f;
        scaled.scale(ctx.view_scale_x * ctx.cache_scale, ctx.view_scale_y * ctx.cache_scale);
        entry.filters.push_back(std::make_shared<const pennon_render::Filter>(std::move(scaled)));
    }
    ctx.cache_draws.push_back(std::move(entry));
}

// The last branch takes whatever the others don't name, so a filter kind added to the variant
// without its own branch would be logged as a gradient glow.
std::string describe(const pennon_render::Filter& f) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, swf::types::BevelFilter>) return "bevel";
            else if constexpr (std::is_same_v<T, swf::types::BlurFilter>)
                return fmt::format("blur {}x{} q{}", v.blur_x.to_f64(), v.blur_y.to_f64(), v.flags.num_passes());
            else if constexpr (std::is_same_v<T, swf::types::ColorMatrixFilter>) return "color matrix";
            else if constexpr (std::is_same_v<T, swf::types::ConvolutionFilter>) return "convolution";
            else if constexpr (std::is_same_v<T, pennon_render::DisplacementMapFilter>) return "displacement map";
            else if constexpr (std::is_same_v<T, swf::types::DropShadowFilter>)
                return fmt::format("shadow {}x{} q{}", v.blur_x.to_f64(), v.blur_y.to_f64(), v.flags.num_passes());
            else if constexpr (std::is_same_v<T, swf::types::GlowFilter>)
                return fmt::format("glow {}x{} q{}", v.blur_x.to_f64(), v.blur_y.to_f64(), v.flags.num_passes());
            else if constexpr (std::is_same_v<T, pennon_render::GradientBevel>) return "gradient bevel";
            else if constexpr (std::is_same_v<T, pennon_render::ShaderFilter>) return "shader";
            else return "gradient glow";
        },
        f.value);
}

}  // namespace

// Draws the object into a fresh context that copies the settings of `outer` but starts with its
// own commands, cache draws and drawn textures. The commands are returned; the other two are
// handed to `outer` at the end.
pennon_render::CommandList cache_commands(const DisplayObject& o, RenderContext& outer,
                                          const pennon_render::Transform& transform) {
    RenderContext rec(outer.renderer);
    rec.bitmaps = outer.bitmaps;
    rec.library = outer.library;
    rec.ui = outer.ui;
    rec.fonts = outer.fonts;
    rec.mc = outer.mc;
    rec.render_data = outer.render_data;
    rec.clock_ms = outer.clock_ms;
    rec.render_number = outer.render_number;
    rec.second_started = outer.second_started;
    rec.is_offscreen = true;
    rec.use_bitmap_cache = outer.use_bitmap_cache;
    rec.redraw_caches = true;
    rec.inside_cache = true;
    rec.stage = outer.stage;
    rec.stage_view = outer.stage_view;
    rec.picture_serial = outer.picture_serial;
    rec.interpolation.fraction = outer.interpolation.fraction;
    rec.view_bounds = outer.view_bounds;
    rec.view_scale_x = outer.view_scale_x;
    rec.view_scale_y = outer.view_scale_y;
    rec.bitmap_tracking = outer.bitmap_tracking;
    rec.swf_version = outer.swf_version;
    rec.quality = outer.quality;
    rec.cache_scale = outer.cache_scale;
    rec.cache_frame = outer.cache_frame;
    rec.bounds_memo = outer.bounds_memo;
    rec.force_stroke_redraw = outer.force_stroke_redraw;
    // Must be set before `render_self`, which draws with whatever is on top of the stack.
    rec.transform_stack.transform_mut() = transform;
    // A clip with a scaling grid is sliced by the matrix it is cached at, as it is drawn uncached.
    rec.nine_slice_matrix = transform.matrix;
    render_self(o, rec);
    // The flag is only raised here, never lowered, and only for a renderer that draws meshes and
    // an object that has a cache.
    if (rec.drew_hairlines && outer.renderer.draws_meshes() && o.base().bitmap_cache)
        o.base_mut().bitmap_cache->drew_hairlines = true;
    // The caches drawn inside come first: this texture draws them.
    for (auto& e : rec.cache_draws) outer.cache_draws.push_back(std::move(e));
    // Textures drawn by nested caches count as drawn by the outer context too.
    outer.drawn_textures.merge(rec.drawn_textures);
    return std::move(rec.commands);
}

namespace {

// The adopting object's own drawing goes into a texture of the shared one's
// size, to be compared with it after the frame; skipped when none can be made.
void verify_adoption(RenderContext& ctx, SharedCaches& sharing, const pennon_display::CacheSlot& slot,
                     pennon_render::CommandList commands, swf::Color clear,
                     const std::vector<pennon_render::Filter>& filters) {
    // Made at the allocated size, so that both textures have the same layout. Only the drawn width
    // and height are recorded for the comparison, which leaves out the padding.
    auto own = ctx.renderer.create_empty_texture(slot.alloc_width, slot.alloc_height);
    if (!own) return;
    // Queued first, with a copy of the handle, because the next statement moves the handle into
    // the pair.
    queue_entry(ctx, *own, std::move(commands), clear, filters);
    sharing.verify_pairs.push_back({slot.texture, std::move(*own), slot.drawn_width, slot.drawn_height});
}

}  // namespace

// Tries the cheapest way first: the object's own slot if it is already shared, then a matching
// slot of another object, then drawing into its own texture. If the cache gets no texture, a frame
// texture may stand in. An empty result means there is no texture to draw with.
std::optional<CacheTexture> cache_texture_for(const DisplayObject& o, RenderContext& ctx,
                                              pennon_render::CommandList commands, const TextureRequest& req,
                                              const std::vector<pennon_render::Filter>& filters) {
    const swf::Color clear = background_of(o);
    auto* cache = o.base_mut().bitmap_cache.get();
    if (!cache) return std::nullopt;
    const std::uint32_t frame = ctx.cache_frame ? ctx.cache_frame->frame : 0;
    // The previous request is read and replaced in one step. If the cache was last asked for in
    // frame 41 and this is frame 42, the requests are consecutive. Without a cache frame the
    // number is 0, which never counts as consecutive.
    const auto last_request = std::exchange(cache->last_request, frame);
    auto& renderer = ctx.renderer;
    const pennon_display::MakeTexture make = [&renderer](std::uint32_t w, std::uint32_t h) {
        return renderer.create_empty_texture(w, h);
    };
    SharedCaches* sharing = ctx.cache_frame ? ctx.cache_frame->sharing : nullptr;
    const bool consecutive = last_request && frame != 0 && *last_request == frame - 1;
    // A shared texture is used as it is: none of its holders draws it again.
    auto use_shared = [&]() -> std::optional<CacheTexture> {
        // Queues no drawing, only records the use. `cache->slot` must already be the shared slot,
        // and `sharing` must be set, which holds wherever a key was made. Entering the texture as
        // drawn lets `find` treat it as current for the rest of the frame.
        const auto& slot = cache->slot;
        ctx.drawn_textures.insert(slot->texture);
        sharing->drawn_textures.insert(slot->texture);
        cache->kept_direct.reset();
        cache->drawn_frame = frame;
        slot->last_drawn = frame;
        if (ctx.cache_frame && ctx.cache_frame->slots) ctx.cache_frame->slots->add(slot);
        return CacheTexture{slot->texture, {slot->drawn_width, slot->drawn_height}};
    };
    // Marks made by objects also drawn in the previous frame are limited to 8 a frame.
    auto may_mark = [&] {
        // Objects that weren't asked for in the previous frame pass without being counted. For the
        // others each call uses up one of the frame's marks, so callers ask only after every other
        // condition holds.
        if (!consecutive) return true;
        if (sharing->adoptions >= 8) return false;
        sharing->adoptions += 1;
        return true;
    };
    std::optional<CacheKey> key;
    bool mark_shared = false;
    if (sharing) {
        // The key includes the allocated size, so it is worked out before any texture is made. A
        // slot that can be drawn in place keeps its size; otherwise a request for 100x30 that
        // isn't exact is keyed at 128x64. This has to agree with what `texture_for` allocates, or
        // the key would describe another texture.
        const bool in_place = cache->can_draw_in_place(req.width, req.height, req.exact);
        const std::uint32_t aw = in_place ? cache->slot->alloc_width : req.exact ? req.width : round64(req.width);
        const std::uint32_t ah = in_place ? cache->slot->alloc_height : req.exact ? req.height : round64(req.height);
        const float matrix[4] = {req.turn.a, req.turn.b, req.turn.c, req.turn.d};
        key = CacheKey::make(commands, filters, matrix, req.width, req.height, aw, ah, clear, renderer, *sharing);
    }
    if (key) {
        const auto& own = cache->slot;
        // The object asks for the same drawing its slot already holds. If the slot isn't shared
        // yet, it is drawn once more and marked below; the next equal request can then return
        // early without drawing.
        if (own->key && own->key->held && own->key->hash == key->hash && matches(*own->key->held, *key) &&
            own->has_usable_texture()) {
            if (sharing->share && own->shared) return use_shared();
            mark_shared = sharing->share && may_mark();
        } else if (sharing->buckets() != 0) {
            auto found = sharing->find(*key);
            if (found.kind == SharedCaches::Found::Kind::Found && sharing->share &&
                (found.slot->shared || may_mark())) {
                // Marked before it is adopted, so that `find` still offers the slot in later
                // frames when its texture isn't drawn again. The cache then lets go of its own
                // slot and holds this one.
                found.slot->shared = true;
                cache->slot = found.slot;
                if (sharing->verify) verify_adoption(ctx, *sharing, *found.slot, std::move(commands), clear, filters);
                return use_shared();
            }
            if (found.kind == SharedCaches::Found::Kind::MatchingNotCurrent) mark_shared = sharing->share && may_mark();
        }
    }
    auto texture = cache->texture_for(make, req.width, req.height, req.exact, req.allowed);
    if (texture) {
        // Must come before the commands are queued: the key points at `commands`, and `insert`
        // makes the held copy from it, while `queue_entry` moves the list away. When there is no
        // key, the slot's old one is dropped, since it no longer describes the texture.
        if (key) sharing->insert(cache->slot, *key);
        else cache->slot->key.reset();
        // Written on every drawing, so an earlier mark is cleared unless this request earned a new
        // one.
        cache->slot->shared = mark_shared;
        ctx.drawn_textures.insert(texture->first);
        if (sharing) sharing->drawn_textures.insert(texture->first);
        queue_entry(ctx, texture->first, std::move(commands), clear, filters);
        // The entry just queued is the last one, so nothing may be added to `cache_draws` in
        // between.
        cache->slot->verify_index = ctx.cache_draws.size() - 1;
        cache->kept_direct.reset();
        cache->drawn_frame = frame;
        cache->slot->last_drawn = frame;
        if (ctx.cache_frame && ctx.cache_frame->slots) ctx.cache_frame->slots->add(cache->slot);
        return texture;
    }
    // The cache got no texture. A request that isn't allowed, or a renderer without frame
    // textures, ends here.
    if (!req.allowed || !renderer.makes_frame_textures()) return std::nullopt;
    const pennon_display::CachePlacement placement{
        req.turn.a, req.turn.b, req.turn.c, req.turn.d, req.width, req.height, static_cast<std::uint8_t>(req.exact)};
    // A direct request only notes its placement and is drawn without a texture. On the other path
    // the placement is noted only if a frame texture was really made.
    if (req.direct) {
        cache->kept_direct = placement;
        return std::nullopt;
    }
    auto made = frame_texture_for(o, ctx, std::move(commands), req, filters);
    if (made) cache->kept_direct = placement;
    return made;
}

bool frame_texture_has_room(const RenderContext& ctx, std::uint32_t width, std::uint32_t height, bool exact) {
    if (width == 0 || height == 0) return false;
    // The cost is judged at the rounded size, which is the first size `frame_texture_for` tries. A
    // zero size has been refused above without a warning.
    const auto [w, h] = made_size(width, height, exact);
    // Refused caches each asking for one would pass the ceiling a frame texture at a time.
    if (cache_admission::frame_texture_fits(ctx.renderer.cache_texture_cost(w, h))) return true;
    if (!g_frame_texture_ceiling_note.exchange(true))
        PENNON_WARN("pennon_core::display_object",
                    "Memory ceiling: no frame texture of {}x{} px for a refused cache, the frame's textures would "
                    "pass the ceiling: drawn without its cache and filters this frame; more aren't logged",
                    width, height);
    return false;
}

// Makes a texture that isn't stored in the object's cache, and queues the drawing into it.
std::optional<CacheTexture> frame_texture_for(const DisplayObject& o, RenderContext& ctx,
                                              pennon_render::CommandList commands, const TextureRequest& req,
                                              const std::vector<pennon_render::Filter>& filters) {
    if (!frame_texture_has_room(ctx, req.width, req.height, req.exact)) return std::nullopt;
    const auto [w, h] = made_size(req.width, req.height, req.exact);
    auto made = ctx.renderer.create_frame_texture(w, h);
    std::uint32_t made_w = w, made_h = h;
    // If the rounded size fails, the size asked for is tried: for 100x30, first 128x64 and then
    // 100x30. When rounding changed nothing, the same attempt isn't repeated.
    if (!made && (w != req.width || h != req.height)) {
        made = ctx.renderer.create_frame_texture(req.width, req.height);
        made_w = req.width, made_h = req.height;
    }
    if (!made) {
        if (!g_frame_texture_note.exchange(true))
            PENNON_WARN("pennon_core::display_object",
                        "Memory ceiling: no texture of {}x{} px for a refused cache ({}): drawn without its cache and "
                        "filters this frame (past the hard line on the CPU, out of GPU memory on the GPU); more "
                        "aren't logged",
                        req.width, req.height, made.error().display());
        return std::nullopt;
    }
    // Counted at once, so that admission sees this frame's textures.
    if (ctx.cache_frame && ctx.cache_frame->player_number)
        pennon_memory::memory_transient::add_transient(*ctx.cache_frame->player_number,
                                                       ctx.renderer.cache_texture_cost(made_w, made_h));
    pennon_memory::memory_transient::set_drawn();
    queue_entry(ctx, *made, std::move(commands), background_of(o), filters);
    // Returns the size asked for, not the size made, because only that part of a rounded texture
    // holds the drawing.
    return CacheTexture{*made, {req.width, req.height}};
}

std::pair<std::uint32_t, std::uint32_t> made_size(std::uint32_t width, std::uint32_t height, bool exact) {
    if (exact) return {width, height};
    return {round64(width), round64(height)};
}

// Compares the request with what the cache still stores, so it must run before the cache's size,
// clip and matrix are updated. A NaN in the first matrix value stands for an invalidated cache and
// is tested before the sizes. At an unchanged 200x100, a different clip gives "clip" and anything
// else "turn/scale".
const char* redraw_reason(const BitmapCache& cache, std::uint32_t width, std::uint32_t height,
                          const std::optional<std::pair<float, float>>& clip) {
    if (!cache.kept_direct && !cache.kept_scroll && !cache.has_texture()) return "no texture";
    if (std::isnan(cache.matrix[0])) return "invalidated";
    if (width == cache.width && height == cache.height) return clip != cache.clip ? "clip" : "turn/scale";
    return "size";
}

// The conversion is lossy, so a name that isn't valid Unicode still gives a printable line.
std::string shown_name(const std::optional<pennon_display::AvmString>& name) {
    if (!name) return "None";
    std::string out = "Some(\"";
    out += pennon_wstr::WStrToUtf8(name->as_wstr()).to_utf8_lossy().into_string();
    out += "\")";
    return out;
}

// Needs the cache as it was before this redraw, since the reason is worked out from its stored
// values. Of the colour transform only the alpha multiplier is logged.
void log_cache_redraw(const BitmapCache& cache, const std::optional<pennon_display::AvmString>& name,
                      std::uint32_t width, std::uint32_t height, const pennon_render::Matrix& now,
                      const std::optional<std::pair<float, float>>& clip, const swf::ColorTransform& color,
                      const std::vector<pennon_render::Filter>& filters, bool inside_cache) {
    std::string list = "[";
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i) list += ", ";
        list += "\"" + describe(filters[i]) + "\"";
    }
    list += "]";
    const std::string shown = shown_name(name);
    PENNON_DEBUG("cache_redraw", "Cache drawn again ({}): {} {}x{} px{}, turn/scale {} {} {} {}, alpha {}, filters {}",
                 redraw_reason(cache, width, height, clip), shown, width, height, inside_cache ? " inside a cache" : "",
                 now.a, now.b, now.c, now.d, color.a_multiply.to_f64(), list);
}

}  // namespace pennon_render_display
