/*
 * Translates between script units and the display layer: pixels and twips, unit scale and percent,
 * names and blend modes, 0xRRGGBB and colours. Setters that can refuse a value do so before
 * storing it, then write the base record or hand over to the display layer. Less common properties
 * sit in an optional side record, which getters only look at and setters create when there is
 * something to store. Hit tests work in global space, so their answers depend on the matrices of
 * the whole parent chain.
 */
#include "core/avm2/flash/display/logic/object_rules.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/scripting/stub.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_display::BoundsMode;
using pennon_display::Kind;
namespace flag = pennon_display::flag;
using pennon_wstr::WStr;
using pennon_wstr::WString;

namespace {

constexpr const char* kClass = "flash.display.DisplayObject";

// Adds in 64 bits and clamps, so a huge offset plus a huge size stops at the 32-bit limit instead
// of overflowing.
std::int32_t sat_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Whole pixels, cut toward zero, as twips.
std::int32_t whole_pixel_twips(double v) { return pixels_to_twips(std::trunc(v)); }

// The bounds a nine-slice grid must lie in: the object's own content and
// its direct children's own content, without strokes.
Rect grid_reference_bounds(const DisplayObject& o) {
    // Only one level of children is visited. Content nested deeper does not widen the area a grid
    // may occupy.
    Rect r = pennon_display::self_bounds(o, BoundsMode::Edges);
    auto add = [&](const DisplayObject& child) {
        Rect own = pennon_display::self_bounds(child, BoundsMode::Edges);
        // Children without content are skipped; the others are moved by their own matrix into this
        // object's space before the union.
        if (pennon_display::is_valid(own)) r = pennon_display::rect_union(r, child.base().matrix * own);
    };
    if (o.is_container()) {
        for (const auto& child : pennon_display::container_of(o)->render_list_ref()) add(child);
    }
    return r;
}

}  // namespace

double alpha(const DisplayObject& o) {
    return pennon_rules::multiplier_fraction(o.base().color_transform.a_multiply.raw);
}

void set_alpha(const DisplayObject& o, double value) {
    auto& b = o.base_mut();
    const auto m = swf::Fixed8::from_bits(alpha_to_multiplier(value));
    // The mark is set before the equality test, so even writing the current alpha counts as a
    // script transform. Equality is judged on the converted multiplier, so two alphas that convert
    // to the same bits leave the caches alone.
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    if (b.color_transform.a_multiply == m) return;
    b.color_transform.a_multiply = m;
    pennon_display::invalidate_from_parent(o);
}

double x_pixels(const DisplayObject& o) { return twips_to_pixels(pennon_display::x(o).get()); }
double y_pixels(const DisplayObject& o) { return twips_to_pixels(pennon_display::y(o).get()); }
void set_x_pixels(const DisplayObject& o, double value) {
    // Positions are kept in whole twips, 20 to a pixel, so a script may read back less than it
    // wrote: 0.03 pixels is 0.6 twips, stored as 0.
    pennon_display::set_x(o, swf::Twips{pixels_to_twips(value)});
}
void set_y_pixels(const DisplayObject& o, double value) {
    pennon_display::set_y(o, swf::Twips{pixels_to_twips(value)});
}

double rotation(const DisplayObject& o) { return rotation_for_script(pennon_display::rotation(o)); }
void set_rotation(const DisplayObject& o, double value) {
    pennon_display::set_rotation(o, rotation_from_script(value));
}

// The display layer counts scale in percent and scripts in units: a stored 150 reads as 1.5, and
// writing 1.5 stores 150. Getter and setter must keep the same factor.
double scale_x(const DisplayObject& o) { return pennon_display::scale_x(o) / 100.0; }
double scale_y(const DisplayObject& o) { return pennon_display::scale_y(o) / 100.0; }
void set_scale_x(const DisplayObject& o, double value) { pennon_display::set_scale_x(o, value * 100.0); }
void set_scale_y(const DisplayObject& o, double value) { pennon_display::set_scale_y(o, value * 100.0); }

void set_width(const DisplayObject& o, double value) {
    if (!pennon_rules::size_accepted(value)) return;
    pennon_display::set_width(o, value);
}
void set_height(const DisplayObject& o, double value) {
    if (!pennon_rules::size_accepted(value)) return;
    pennon_display::set_height(o, value);
}

void set_z(UpdateContext& ctx, const DisplayObject& o, double value) {
    ctx.stubs.encounter(pennon_core::Stub::avm2_setter(kClass, "z"));
    pennon_display::set_z(o, value);
    // The mark is set for every write, z = 0 included.
    o.base_mut().flags |= flag::HAS_MATRIX3D;
}

std::string_view blend_mode(const DisplayObject& o) { return blend_mode_name(o.base().blend_mode); }

ApiResult<void> set_blend_mode(const DisplayObject& o, const std::optional<WString>& name) {
    if (!name) return std::unexpected(error_2007("blendMode"));
    // The conversion is lossy, so malformed text is replaced rather than rejected here; it then
    // fails the table lookup like any unknown name.
    auto utf8 = pennon_wstr::WStrToUtf8(name->as_wstr()).to_utf8_lossy().into_string();
    auto code = blend_mode_from_name(std::string_view(utf8));
    if (!code) {
        PENNON_ERROR("pennon_core::avm2::globals::flash::display::display_object", "Unknown blend mode {}", utf8);
        return std::unexpected(error_2008("blendMode"));
    }
    auto& b = o.base_mut();
    if (b.blend_mode == *code) return {};
    b.blend_mode = *code;
    pennon_display::invalidate_from_parent(o);
    return {};
}

ApiResult<void> set_blend_shader(const DisplayObject& o, pennon_render::PixelBenderShaderHandle shader) {
    if (!shader) return std::unexpected(error_2007("shader"));
    auto& b = o.base_mut();
    b.rare_mut().blend_shader = std::move(shader);
    // The result is dereferenced below without a test, so the blend mode table must keep an entry
    // named "shader".
    const auto shader_mode = blend_mode_from_name(std::string_view("shader"));
    if (b.blend_mode == *shader_mode) return {};
    b.blend_mode = *shader_mode;
    pennon_display::invalidate_from_parent(o);
    return {};
}

ApiResult<void> set_name(UpdateContext& ctx, const DisplayObject& o, WStr name) {
    if (o.base().has(flag::INSTANTIATED_BY_TIMELINE)) return std::unexpected(error_2078());
    pennon_display::set_name(ctx, o, pennon_wstr::WStrToUtf8(name).to_utf8_lossy().into_string());
    return {};
}

void set_cache_as_bitmap(const DisplayObject& o, bool on) {
    // The flag records the script's request; the recheck must follow it, because it acts on the
    // new flag.
    o.base_mut().set(flag::CACHE_AS_BITMAP, on);
    pennon_display::recheck_cache_as_bitmap(o);
}

// Answers from the existence of a cache, not from the CACHE_AS_BITMAP flag that the setter writes.
bool cache_as_bitmap(const DisplayObject& o) { return static_cast<bool>(o.base().bitmap_cache); }

std::optional<std::uint32_t> opaque_background(const DisplayObject& o) {
    const auto* rare = o.base().rare_or_null();
    if (!rare || !rare->opaque_background) return std::nullopt;
    const auto& c = *rare->opaque_background;
    // Packs the channels and drops alpha: r 0x12, g 0x34, b 0x56 give 0x123456.
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

void set_opaque_background(const DisplayObject& o, std::optional<std::uint32_t> rgb) {
    if (!rgb) return pennon_display::set_opaque_background(o, std::nullopt);
    // Each cast keeps the low eight bits, so anything above bit 23 is ignored: 0xFF123456 stores
    // the same colour as 0x123456.
    pennon_display::set_opaque_background(
        o, swf::Color::rgb(static_cast<std::uint8_t>(*rgb >> 16), static_cast<std::uint8_t>(*rgb >> 8),
                           static_cast<std::uint8_t>(*rgb)));
}

std::optional<Rect> scroll_rect(const DisplayObject& o) {
    // The flag decides, not the rectangle: clearing leaves the old rectangle in the side record,
    // so it must not be read without this test.
    if (!o.base().has(flag::HAS_SCROLL_RECT)) return std::nullopt;
    const auto* rare = o.base().rare_or_null();
    // Returns the pending rectangle, the one the setter writes, so a script reads back its latest
    // value at once.
    return rare ? rare->next_scroll_rect : pennon_display::invalid_rect();
}

void set_scroll_rect(const DisplayObject& o, const std::optional<PixelRect>& r) {
    if (!r) {
        o.base_mut().set(flag::HAS_SCROLL_RECT, false);
        return;
    }
    // The rectangle is stored before the flag goes up, so the flag never announces one that has
    // not been written.
    pennon_display::set_next_scroll_rect(o, rect_from_script(*r));
    o.base_mut().set(flag::HAS_SCROLL_RECT, true);
}

std::optional<Rect> scale9_grid(const DisplayObject& o) {
    const auto* rare = o.base().rare_or_null();
    // An invalid rectangle stands for "no grid", which is also what clearing stores.
    if (!rare || !pennon_display::is_valid(rare->scaling_grid)) return std::nullopt;
    return rare->scaling_grid;
}

ApiResult<void> set_scale9_grid(const DisplayObject& o, const std::optional<PixelRect>& r) {
    auto& b = o.base_mut();
    if (!r) {
        // Clearing does not create the side record: without one there is no grid to remove.
        if (b.rare) b.rare->scaling_grid = pennon_display::invalid_rect();
        return {};
    }
    // Position and size are cut to whole pixels separately: x 1.7 with width 10.9 gives 20 and 200
    // twips, so the right edge is 220 (11 pixels), although the plain sum is 12.6.
    const std::int32_t x = whole_pixel_twips(r->x), y = whole_pixel_twips(r->y);
    const Rect grid{swf::Twips{x}, swf::Twips{sat_add(x, whole_pixel_twips(r->width))}, swf::Twips{y},
                    swf::Twips{sat_add(y, whole_pixel_twips(r->height))}};
    const Rect bounds = grid_reference_bounds(o);
    // All four comparisons are strict, so a grid that touches an edge of the bounds is refused,
    // and an object without content refuses every grid. Sizes are subtracted in 64 bits because
    // the edges can be saturated values far apart. On refusal the previous grid stays.
    const bool inside = pennon_display::is_valid(bounds) && bounds.x_min < grid.x_min && bounds.y_min < grid.y_min &&
                        grid.x_max < bounds.x_max && grid.y_max < bounds.y_max &&
                        std::int64_t{grid.y_max.get()} - grid.y_min.get() > 0 &&
                        std::int64_t{grid.x_max.get()} - grid.x_min.get() > 0;
    if (!inside) return std::unexpected(error_2004());
    b.rare_mut().scaling_grid = grid;
    return {};
}

void set_mask(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> mask) {
    // Clip depth is the timeline's way of masking. It is zeroed on both objects so that a script
    // mask replaces it rather than adding to it.
    o.base_mut().clip_depth = 0;
    pennon_display::set_masker(ctx, o, mask);
    if (mask) {
        mask->base_mut().clip_depth = 0;
        // The link is kept on both sides: the object knows its masker and the mask knows what it
        // masks. Without a mask only the first side is updated here.
        pennon_display::set_maskee(ctx, *mask, o);
    }
}

std::optional<DisplayObject> parent_for_script(const DisplayObject& o) {
    auto p = o.base().parent;
    if (!p) return std::nullopt;
    switch (p->kind()) {
        case Kind::Stage:
        case Kind::MovieClip:
        case Kind::LoaderDisplay: return p;
        // A parent of another kind is hidden, not skipped: the search does not go on to the
        // grandparent.
        default: return std::nullopt;
    }
}

std::optional<DisplayObject> stage_for_script(const DisplayObject& o) {
    if (o.kind() == Kind::Stage) return o;
    for (auto p = o.base().parent; p; p = p->base().parent)
        if (p->kind() == Kind::Stage) return p;
    return std::nullopt;
}

std::optional<DisplayObject> script_root(const DisplayObject& o) {
    DisplayObject cur = o;
    // The object's own mark is tested before its parent, so a root is its own script root.
    if (cur.base().has(flag::IS_ROOT)) return cur;
    while (true) {
        auto p = cur.base().parent;
        // The top was reached without a root mark, as for an object that is not attached anywhere.
        if (!p) return std::nullopt;
        const auto& movie = p->base().movie;
        // Crossing into a movie that does not run ActionScript 3 would leave this script's world,
        // so the last object below it serves as root even without the mark.
        if (!movie->is_action_script_3()) return cur;
        cur = *p;
        if (cur.base().has(flag::IS_ROOT)) return cur;
    }
}

bool hit_test_point(UpdateContext& ctx, const DisplayObject& o, double x, double y, bool shape_flag,
                    bool root_is_loaded_content) {
    // The point is taken in the script root's space and mapped to global space below. With no
    // root, with the stage as root or for loaded content it is used unchanged.
    Point p{swf::Twips{pixels_to_twips(x)}, swf::Twips{pixels_to_twips(y)}};
    auto root = script_root(o);
    if (root && root->kind() != Kind::Stage && !root_is_loaded_content)
        p = pennon_display::local_to_global_matrix(*root) * p;
    if (shape_flag) {
        DisplayObject top = o;
        while (top.base().parent && top.base().parent->is_container()) top = *top.base().parent;
        // Shape tests need the object to be on the stage; a detached object always misses. The
        // bounding box test below has no such condition.
        if (top.kind() != Kind::Stage) return false;
        return pennon_display::hit_test_shape(ctx, o, p, pennon_display::hit::SKIP_MASK);
    }
    Rect b = pennon_display::bounds_with_transform(o, pennon_display::local_to_global_matrix_without_own_scroll_rect(o),
                                                   BoundsMode::Content);
    // Edges are inclusive, so a point exactly on the border hits.
    return b.x_min <= p.x && p.x <= b.x_max && b.y_min <= p.y && p.y <= b.y_max;
}

ApiResult<bool> hit_test_object(const DisplayObject& o, const std::optional<DisplayObject>& other_object) {
    if (!other_object) return std::unexpected(error_2007("obj"));
    const DisplayObject& other = *other_object;
    auto bounds = [](const DisplayObject& d) {
        return pennon_display::bounds_with_transform(
            d, pennon_display::local_to_global_matrix_without_own_scroll_rect(d), BoundsMode::Measure);
    };
    Rect a = bounds(o), b = bounds(other);
    if (!pennon_display::is_valid(a)) return false;
    // Boxes that merely touch count as a hit: 0 to 200 and 200 to 400 overlap at 200. Both boxes
    // are in global space, so the objects need no common parent.
    return a.x_min <= b.x_max && a.x_max >= b.x_min && a.y_min <= b.y_max && a.y_max >= b.y_min;
}

ApiResult<PixelPoint> local_to_global(const DisplayObject& o, const std::optional<PixelPoint>& point) {
    if (!point) return std::unexpected(error_2007("point"));
    // The pixel values go into the mapping as they are, whereas global_to_local cuts them to twips
    // first.
    Point p = map_point(pennon_display::local_to_global_matrix(o), point->x, point->y);
    return PixelPoint{twips_to_pixels(p.x.get()), twips_to_pixels(p.y.get())};
}

ApiResult<PixelPoint> global_to_local(const DisplayObject& o, const std::optional<PixelPoint>& point) {
    if (!point) return std::unexpected(error_2007("point"));
    Point p{swf::Twips{pixels_to_twips(point->x)}, swf::Twips{pixels_to_twips(point->y)}};
    // With a matrix that cannot be inverted the twip point is the answer: 10.03 pixels becomes 200
    // twips and comes back as 10.
    Point l = pennon_display::global_to_local(o, p).value_or(p);
    return PixelPoint{twips_to_pixels(l.x.get()), twips_to_pixels(l.y.get())};
}

ApiResult<void> set_meta_data(UpdateContext& ctx, const DisplayObject& o, std::optional<pennon_gc::GcErased> value) {
    if (!value) return std::unexpected(error_2007("metaData"));
    // The value is a garbage-collected reference, so it is written through base_write with ctx.mc
    // and not through base_mut as the plain fields are.
    o.base_write(ctx.mc).meta_data = *value;
    return {};
}

Rect bounds_for_script(const DisplayObject& o, std::optional<DisplayObject> target, bool with_strokes) {
    // The identity matrix gives bounds in the object's own space, which is already the answer when
    // there is no target or the target is the object itself.
    Rect r = pennon_display::bounds_with_transform(o, pennon_render::Matrix::identity(),
                                                   with_strokes ? BoundsMode::Measure : BoundsMode::Edges);
    if (target && !(*target == o)) r = pennon_display::bounds_in_space_of(r, o, *target);
    // Done last, so that an empty object reads as zeros for any target and the invalid marker
    // never reaches scripts.
    if (!pennon_display::is_valid(r)) r = Rect{};
    return r;
}

}  // namespace pennon_core::avm2::flash::display
