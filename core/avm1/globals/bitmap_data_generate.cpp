// BitmapData methods that make pixels or test them without a source bitmap:
// draw, perlinNoise, colorTransform, hitTest and noise.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/object_data.hpp"
#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/bitmap_tracking.hpp"
#include "core/bitmap/noise.hpp"
#include "core/display/picture_access.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/bitmap_draw.hpp"
#include "swf/types/place_object.hpp"

namespace pennon_core::avm1::globals::bitmap_data {

namespace {

constexpr std::string_view kGenerateLog = "pennon_core::avm1::globals::bitmap_data";
namespace pb = pennon_bitmap;
using K = NativeObject::Kind;

// Later octaves add less than 2^-32 of the first and change no 8-bit channel.
constexpr uint32_t kMaxOctaves = 32;

// The clamp comes before the cast because a bare cast would keep only the low eight bits: 300
// gives 255 here, where the cast alone would give 44, and -5 gives 0 instead of 251.
uint8_t byte_of(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Runs behind on_live, so `b` is not disposed. Arguments are converted from left to right and a
// failed conversion returns early, which leaves the bitmap untouched because pb::noise comes last.
Result<Value> noise_method(Activation& a, const pb::BitmapData& b, std::span<const Value> args) {
    if (args.empty()) return Value::number(-1);
    const int32_t seed = PENNON_TRY(args[0].coerce_to_i32(a));
    const uint8_t low = byte_of(PENNON_TRY(arg(args, 1).coerce_to_i32(a)));
    uint8_t high = 255;
    // The upper bound is never below the lower one, so `low` has to be read first. With low 200
    // and a third argument of 50, high becomes 200 and the range holds a single value; without a
    // third argument it stays 255.
    if (args.size() >= 3) high = std::max(byte_of(PENNON_TRY(args[2].coerce_to_i32(a))), low);
    const ParametersExt p(args);
    // Only the low four bits count, so 0x1F acts as 0x0F; an absent argument gives 7, the three
    // lowest bits.
    const uint8_t channels = PENNON_TRY(p.try_get_u8(a, 3)).value_or(7) & 0x0F;
    const bool gray = p.get_bool(a, 4);
    pb::noise(b, seed, low, high, channels, gray);
    return Value::number(0);
}

Result<Value> perlin_noise_method(Activation& a, const pb::BitmapData& b, std::span<const Value> args) {
    if (args.size() < 6) return Value::number(-1);
    const double base_x = PENNON_TRY(args[0].coerce_to_f64(a));
    const double base_y = PENNON_TRY(args[1].coerce_to_f64(a));
    // The number is read as unsigned and then reinterpreted as signed, so large counts turn
    // negative and end as zero octaves: 4000000000 becomes -294967296, then 0. A count of 40 is
    // cut to 32 by kMaxOctaves.
    const auto octaves_signed = static_cast<int32_t>(PENNON_TRY(args[2].coerce_to_u32(a)));
    const uint32_t octaves = std::min(static_cast<uint32_t>(std::max(octaves_signed, 0)), kMaxOctaves);
    const ParametersExt p(args);
    const int32_t seed = PENNON_TRY(p.get_i32(a, 3));
    const bool stitch = p.get_bool(a, 4);
    const bool fractal = p.get_bool(a, 5);
    const uint8_t channels = PENNON_TRY(p.try_get_u8(a, 6)).value_or(7) & 0x0F;
    const bool gray = p.get_bool(a, 7);
    const Object list = PENNON_TRY(arg(args, 8).coerce_to_object_or_bare(a));
    std::vector<pb::NoiseOffset> offsets;
    // The count is already capped at kMaxOctaves, so a script cannot make this reservation, or the
    // loop below, large.
    offsets.reserve(octaves);
    for (uint32_t i = 0; i < octaves; ++i) {
        const Value e = list.get_element(a, static_cast<int32_t>(i));
        if (!e.is_object()) {
            // An entry that is not an object still takes its slot with a zero offset. The list
            // must hold exactly one offset for each octave, in octave order, or later offsets
            // would move to the wrong octave.
            offsets.emplace_back(0.0, 0.0);
            continue;
        }
        const Object o = e.get_object();
        const Value x = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), "x"), a));
        // x is converted before y is fetched. Both steps can run script code, so the order is
        // visible to a movie and should stay.
        const double ox = PENNON_TRY(x.coerce_to_f64(a));
        const Value y = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), "y"), a));
        const double oy = PENNON_TRY(y.coerce_to_f64(a));
        offsets.emplace_back(ox, oy);
    }
    pb::perlin_noise(b, base_x, base_y, octaves, seed, stitch, fractal, channels, gray, offsets);
    return Value::number(0);
}

// The answer is -1 for too few arguments and also after the transform has been applied; only -2
// (no rectangle) and -3 (no ColorTransform) tell a script something distinct.
Result<Value> color_transform_method(Activation& a, const pb::BitmapData& b, std::span<const Value> args) {
    if (args.size() < 2) return Value::number(-1);
    const auto rect = PENNON_TRY(try_get_rect(a, args[0]));
    if (!rect) return Value::number(-2);
    if (!args[1].is_object()) return Value::number(-3);
    const auto ct = channel_transform_of(args[1].get_object());
    if (!ct) return Value::number(-3);
    // The near edges are clamped to 0 while the far edges below use the unclamped origin, so the
    // part left of the bitmap is cut off and not shifted in: x -10 with width 30 covers 0 to 20,
    // not 0 to 30.
    const auto x_min = static_cast<uint32_t>(std::max(rect->x, 0));
    const auto y_min = static_cast<uint32_t>(std::max(rect->y, 0));
    // The sum is made in unsigned arithmetic because x and width come from the script, and a
    // signed overflow would be undefined behaviour.
    const uint32_t x_max = static_cast<uint32_t>(rect->x) + static_cast<uint32_t>(rect->width);
    const uint32_t y_max = static_cast<uint32_t>(rect->y) + static_cast<uint32_t>(rect->height);
    pb::color_transform(renderer_of(a), b, x_min, y_min, x_max, y_max, *ct);
    return Value::number(-1);
}

uint8_t threshold_byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
int32_t wrapping_sub(int32_t x, int32_t y) {
    // Unsigned subtraction wraps where the signed one would be undefined: -2147483648 minus 1
    // gives 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y));
}

// The second operand picks the test: a BitmapData first, then an object with x and y only, then
// one with a width and height too. Success gives a boolean and refusal a negative number, so a
// script can tell a miss (false) from a bad argument.
Result<Value> hit_test_method(Activation& a, const pb::BitmapData& b, std::span<const Value> args) {
    if (args.size() < 3) return Value::number(-1);
    using pennon_wstr::WStr;
    const Object first = PENNON_TRY(args[0].coerce_to_object_or_bare(a));
    const auto fx_v = first.get_local_stored(WStr::from_latin1("x"), a);
    const auto fy_v = first.get_local_stored(WStr::from_latin1("y"), a);
    if (!fx_v || !fy_v) return Value::number(-2);
    const int32_t fx = PENNON_TRY(fx_v->coerce_to_i32(a));
    const int32_t fy = PENNON_TRY(fy_v->coerce_to_i32(a));
    const ParametersExt p(args);
    const uint8_t t1 = threshold_byte(PENNON_TRY(p.get_i32(a, 1)));
    const Object second = PENNON_TRY(args[2].coerce_to_object_or_bare(a));
    auto& r = renderer_of(a);
    if (const auto other = bitmap_of(second)) {
        // A disposed bitmap is refused here and does not fall through to the point and rectangle
        // tests below.
        if ((*other)->disposed()) return Value::number(-3);
        const Object point = PENNON_TRY(arg(args, 3).coerce_to_object_or_bare(a));
        const auto sx_v = point.get_local_stored(WStr::from_latin1("x"), a);
        const auto sy_v = point.get_local_stored(WStr::from_latin1("y"), a);
        if (!sx_v || !sy_v) {
            // The second point may be left out only when nothing follows the second bitmap:
            // exactly three arguments mean point (0, 0) and threshold 1. If a fourth argument is
            // there but lacks x or y, the answer is -4.
            if (args.size() != 3) return Value::number(-4);
            return Value::boolean(pb::hit_test_bitmapdata(r, b, fx, fy, t1, *other, 0, 0, 1));
        }
        const int32_t sx = PENNON_TRY(sx_v->coerce_to_i32(a));
        const int32_t sy = PENNON_TRY(sy_v->coerce_to_i32(a));
        const uint8_t t2 = threshold_byte(PENNON_TRY(p.try_get_i32(a, 4)).value_or(1));
        return Value::boolean(pb::hit_test_bitmapdata(r, b, fx, fy, t1, *other, sx, sy, t2));
    }
    const auto x = second.get_local_stored(WStr::from_latin1("x"), a);
    const auto y = second.get_local_stored(WStr::from_latin1("y"), a);
    const auto w = second.get_local_stored(WStr::from_latin1("width"), a);
    const auto h = second.get_local_stored(WStr::from_latin1("height"), a);
    // An object with just one of width and height matches neither this case nor the next and ends
    // at -3.
    if (x && y && !w && !h) {
        const int32_t px = PENNON_TRY(x->coerce_to_i32(a));
        const int32_t py = PENNON_TRY(y->coerce_to_i32(a));
        // The point is made relative to the first point, which is where this bitmap's corner lies:
        // a point (15, 20) against (10, 5) tests pixel (5, 15).
        return Value::boolean(pb::hit_test_point(r, b, t1, wrapping_sub(px, fx), wrapping_sub(py, fy)));
    }
    if (x && y && w && h) {
        const int32_t px = PENNON_TRY(x->coerce_to_i32(a));
        const int32_t py = PENNON_TRY(y->coerce_to_i32(a));
        const int32_t pw = PENNON_TRY(w->coerce_to_i32(a));
        const int32_t ph = PENNON_TRY(h->coerce_to_i32(a));
        // Only the corner is shifted by the first point; width and height are passed on as read.
        return Value::boolean(
            pb::hit_test_rectangle(r, b, t1, pb::IntRect{wrapping_sub(px, fx), wrapping_sub(py, fy), pw, ph}));
    }
    return Value::number(-3);
}

swf::ColorTransform swf_transform(const pb::ChannelTransform& c) {
    // Values are held to the 16-bit range because a plain cast would wrap and flip the sign: 40000
    // becomes 32767, not -25536. The multipliers are raw 8.8 bits, so 256 means 1.0 and must not
    // be scaled again.
    auto bits = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    swf::ColorTransform t;
    t.r_multiply = swf::Fixed8::from_bits(bits(c.r_mult));
    t.g_multiply = swf::Fixed8::from_bits(bits(c.g_mult));
    t.b_multiply = swf::Fixed8::from_bits(bits(c.b_mult));
    t.a_multiply = swf::Fixed8::from_bits(bits(c.a_mult));
    t.r_add = bits(c.r_add);
    t.g_add = bits(c.g_add);
    t.b_add = bits(c.b_add);
    t.a_add = bits(c.a_add);
    return t;
}

// The bookkeeping of bitmaps drawn offscreen by scripts; the player runs on
// one thread.
pb::BitmapTracking& draw_tracking() {
    // One instance is created on the first draw and kept until the program ends, so successive
    // draws share its state.
    static pb::BitmapTracking tracking;
    return tracking;
}

// The options are read before the source is looked at, so getters on the matrix or clip objects
// run even when the answer is -2 or -3. With no arguments at all there is no source and the answer
// is -2.
Result<Value> draw_method(Activation& a, const pb::BitmapData& target, std::span<const Value> args) {
    pennon_render::Transform transform;
    if (args.size() >= 2) {
        // A failure while converting the matrix or reading it is dropped, not passed on, and
        // leaves the default transform in place. The clip rectangle below is treated the same way.
        if (auto o = args[1].coerce_to_object_or_bare(a))
            if (auto m = object_to_matrix(*o, a)) transform.matrix = *m;
    }
    if (args.size() >= 3 && args[2].is_object())
        if (auto ct = channel_transform_of(args[2].get_object())) transform.color_transform = swf_transform(*ct);
    uint8_t blend = 0;
    if (args.size() >= 4) {
        // An unknown mode is only logged; `blend` keeps its 0 and the draw goes on.
        if (auto mode = args[3].as_blend_mode()) blend = static_cast<uint8_t>(*mode);
        else PENNON_ERROR(kGenerateLog, "Unknown blend mode {}", args[3].debug());
    }
    std::optional<pennon_display::Rect> clip;
    if (args.size() >= 5) {
        if (auto o = args[4].coerce_to_object_or_bare(a))
            if (auto rect = movie_clip::object_to_rectangle(a, *o); rect && *rect) clip = **rect;
    }
    const bool smoothing = args.size() >= 6 && args[5].as_bool(a.swf_version());

    const Object src = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    std::optional<pennon_render_display::DrawSource> source;
    const NativeObject& n = src.storage().native();
    if (n.kind == K::BitmapData) {
        // The kind has just been checked, so the payload is there and the result can be
        // dereferenced without a test.
        const auto bd = bitmap_of(src);
        if ((*bd)->disposed()) return Value::number(-3);
        source = *bd;
    } else if (n.kind == K::MovieClip || n.kind == K::Button || n.kind == K::EditText || n.kind == K::Video) {
        if (auto d = display_object_of(src)) source = *d;
    } else if (!args.empty() && args[0].is_string()) {
        // A string is taken as a target path, resolved from the current target or the root. The
        // test is on the argument itself because `src` already holds the object it was converted
        // to.
        if (const auto start = target_or_root(a)) {
            auto found = PENNON_TRY(resolve_target_display_object(a, *start, args[0], false));
            if (found) source = *found;
        }
    }
    if (!source) return Value::number(-2);

    // `ctx` may be null, so each use below is guarded; the draw then runs with the default quality
    // and no library.
    auto* ctx = update_of(a);
    // What a remote movie may not read is not drawn; ActionScript 2 has no
    // error to tell it.
    if (const auto* d = std::get_if<pennon_display::DisplayObject>(&*source); d && ctx) {
        // This clip is a display object and hides the rectangle of the same name, which
        // options.clip needs after this block. `reader` stays null when there is no base clip or
        // it has no movie.
        const auto clip = base_clip(a);
        const auto* reader = clip && clip->base().movie.gc() ? &*clip->base().movie : nullptr;
        if (const auto refused = pennon_display::unreadable_picture(*ctx, *d, reader)) {
            PENNON_WARN(kGenerateLog, "BitmapData.draw: {} cannot access {} (#{}); nothing is drawn",
                        reader ? reader->url : std::string(), refused->url, refused->code);
            // A refused picture answers 0, the same as a finished draw; only the log shows the
            // difference.
            return Value::number(0);
        }
    }
    pennon_render_display::DrawOptions options;
    options.transform = transform;
    options.smoothing = smoothing;
    options.blend_mode = blend;
    options.clip = clip;
    // Declared outside the block below because options.library points into it and must stay valid
    // until the draw call returns.
    std::optional<pennon_library::Library> library;
    if (ctx) {
        options.quality = ctx->root.stage_settings.quality;
        library.emplace(*ctx);
        options.library = &*library;
    }
    auto& tracking = draw_tracking();
    options.render_number = tracking.render_frame;
    auto drawn = pennon_render_display::draw(renderer_of(a), tracking, target, *source, options);
    // A backend that cannot draw is logged, and the script still gets 0.
    if (!drawn) PENNON_ERROR(kGenerateLog, "Render backend does not support BitmapData.draw");
    return Value::number(0);
}

using BitmapNative = Result<Value> (*)(Activation&, const pb::BitmapData&, std::span<const Value>);

// A method on a live bitmap; -1 on a disposed one.
template <BitmapNative F>
Result<Value> on_live(Activation& a, Object this_obj, std::span<const Value> args) {
    // The liveness check comes before any argument is converted, so a call on a disposed bitmap
    // runs no script code.
    const auto b = live_bitmap_of(this_obj);
    if (!b) return Value::number(-1);
    return F(a, *b, args);
}

}  // namespace

Result<Value> draw(Activation& a, Object this_obj, std::span<const Value> args) {
    return on_live<draw_method>(a, this_obj, args);
}
Result<Value> perlin_noise(Activation& a, Object this_obj, std::span<const Value> args) {
    return on_live<perlin_noise_method>(a, this_obj, args);
}
Result<Value> color_transform(Activation& a, Object this_obj, std::span<const Value> args) {
    return on_live<color_transform_method>(a, this_obj, args);
}
Result<Value> hit_test(Activation& a, Object this_obj, std::span<const Value> args) {
    return on_live<hit_test_method>(a, this_obj, args);
}
Result<Value> noise(Activation& a, Object this_obj, std::span<const Value> args) {
    return on_live<noise_method>(a, this_obj, args);
}

}  // namespace pennon_core::avm1::globals::bitmap_data
