// Visibility, colour transform, filters, opaque background, scroll rectangle,
// mask links and sound transform: each setter stores its value and does the
// follow-up work the value needs, nothing more.
#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_display {

// The redraw is requested only on a real change, but focus is dropped on every hide of an
// interactive object, even one that was hidden already.
void set_visible(UpdateContext& ctx, const DisplayObject& o, bool v) {
    bool was = o.base().has(flag::VISIBLE);
    o.base_mut().set(flag::VISIBLE, v);
    if (was != v) invalidate_from_parent(o);
    if (!v && o.is_interactive()) drop_focus(ctx, o);
}

void set_visible_by_script(UpdateContext& ctx, const DisplayObject& o, bool v) {
    // Read before set_visible overwrites the flag; afterwards a change could no longer be told
    // from a repeat.
    bool was = o.base().has(flag::VISIBLE);
    set_visible(ctx, o, v);
    auto stage = stage_record(ctx);
    // What follows is bookkeeping for frame interpolation, so it is skipped for a repeated value,
    // without a stage, with interpolation off, and while a frame runs or renders.
    if (was == v || !stage || !stage->frame_interpolation || stage->in_frame_run || stage->in_render) return;
    std::uint32_t n = stage->capture_serial;
    auto& b = o.base_mut();
    if (v) {
        b.attached_serial = n;
        b.flags = (b.flags | flag::SHOWN_BY_SCRIPT) & ~flag::DRAWN;
        return;
    }
    // With a captured state, hiding goes on to the parent only if that state was shown under the
    // same parent; having no parent both times counts as the same.
    if (const auto* src = b.interpolation_source.get(); src && src->captured) {
        const void* now = b.parent ? static_cast<const void*>(b.parent->gc().get()) : nullptr;
        bool same_parent = src->has_parent == (now != nullptr) && src->parent == now;
        if (!src->shown || !same_parent) return;
    }
    // Showing stamps the current serial, so a show followed by a hide under one nonzero serial
    // stops here and leaves the parent untouched.
    if (b.attached_serial != 0 && b.attached_serial == n) return;
    if (b.parent) {
        auto& pb = b.parent->base_mut();
        // The flag is cleared only when the serial moves on; further hides under the same serial
        // leave it as it stands.
        bool changed = pb.child_replaced_serial != n;
        pb.child_replaced_serial = n;
        if (changed) pb.flags &= ~flag::CHILD_REPLACED;
    }
}

void set_color_transform_by_script(const DisplayObject& o, const swf::ColorTransform& ct) {
    auto& b = o.base_mut();
    b.color_transform = ct;
    if (auto* src = b.interpolation_source.get(); src && src->captured) {
        // Only the red, green and blue terms are copied; the rest of the captured state stays as
        // it was.
        auto& r = src->color_transform;
        r.r_multiply = ct.r_multiply;
        r.g_multiply = ct.g_multiply;
        r.b_multiply = ct.b_multiply;
        r.r_add = ct.r_add;
        r.g_add = ct.g_add;
        r.b_add = ct.b_add;
    }
}

const std::vector<pennon_render::Filter>& filters(const DisplayObject& o) { return o.base().filters; }

bool set_filters(const DisplayObject& o, std::vector<pennon_render::Filter> list) {
    auto& b = o.base_mut();
    bool same = list == b.filters;
    b.filters = std::move(list);
    if (same) return false;
    // The new list must already be stored, because the recheck depends on it to keep or remove the
    // cache. Invalidating last marks whatever cache results.
    recheck_cache_as_bitmap(o);
    invalidate_cached_bitmap(o);
    return true;
}

void set_opaque_background(const DisplayObject& o, std::optional<swf::Color> color) {
    auto& b = o.base_mut();
    if (color) {
        auto& rare = b.rare_mut();
        auto old = rare.opaque_background;
        rare.opaque_background = swf::Color::rgb(color->r, color->g, color->b);
        // The stored colour takes three channels, so a request that differs only in alpha causes
        // no redraw.
        if (old && old->r == color->r && old->g == color->g && old->b == color->b) return;
    } else {
        if (!b.rare) return;
        auto old = std::exchange(b.rare->opaque_background, std::nullopt);
        if (!old) return;
    }
    invalidate_cached_bitmap(o);
}

void set_next_scroll_rect(const DisplayObject& o, const Rect& r) {
    auto& b = o.base_mut();
    // An invalid rectangle is stored only when a rare record exists, where it must replace the
    // earlier one.
    if (b.rare || is_valid(r)) b.rare_mut().next_scroll_rect = r;
    invalidate_from_parent(o);
}

void set_masker(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> m) {
    // Only the old partner's back link is cleared. The new partner's is not written, so a full
    // link takes set_masker on one object and set_maskee on the other.
    if (auto old = o.base().masker) {
        old->base_write(ctx.mc).maskee.reset();
        invalidate_from_parent(*old);
    }
    invalidate_from_parent(o);
    o.base_write(ctx.mc).masker = m;
}

void set_maskee(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> m) {
    if (auto old = o.base().maskee) {
        old->base_write(ctx.mc).masker.reset();
        invalidate_from_parent(*old);
    }
    invalidate_cached_bitmap(o);
    o.base_write(ctx.mc).maskee = m;
}

void set_sound_transform(UpdateContext& ctx, const DisplayObject& o, const SoundTransform& st) {
    auto& b = o.base_mut();
    if (b.rare || st != SoundTransform{}) b.rare_mut().sound_transform = st;
    // Playing sounds take the new transform at once.
    auto& sounds = ctx.root.audio_manager;
    sounds.set_sound_transforms_dirty();
    sounds.update_sound_transforms(ctx.audio, ctx.sound_owners());
}

}  // namespace pennon_display
