// MovieClip's drawing methods. Every argument is converted (conversions may
// run script) before the drawing is taken, so no script runs while it is in
// hand; each change invalidates the bitmap caches of the clip and its
// ancestors.
#include "core/avm1/globals/movie_clip_drawing.hpp"

#include "core/avm1/globals/class_bindings.hpp"

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/rules/units.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::movie_clip_drawing {

namespace {

// Turns script arguments into fill styles, line styles and path commands and hands them to the
// clip's drawing. A method finds its clip with drawing_clip, converts its arguments in order, and
// then makes its change through change_drawing. The two gradient methods share gradient_fill,
// which builds the records and the matrix before it picks a fill style. An error passed up by
// PENNON_TRY ends the method before its remaining steps, while arguments that make no style return
// quietly, either keeping the current fill or ending it.
constexpr const char* kMovieClipDrawingTarget = "pennon_core::avm1::globals::movie_clip";
// Gradient ratios are bytes: no gradient holds more entries.
constexpr int32_t kMaxGradientRecords = 256;

using pennon_display::Drawing;
using pennon_render::DrawCommand;
using pennon_wstr::WStr;
namespace sw = swf::types;

// None for an object that is not backed by a movie clip; the drawing methods then return before
// converting an argument, so no script conversions run.
std::optional<pennon_display::DisplayObject> drawing_clip(Object this_obj) {
    const NativeObject& n = this_obj.storage().native();
    if (n.kind != NativeObject::Kind::MovieClip || !n.handle) return std::nullopt;
    return pennon_display::DisplayObject::from_erased(n.handle);
}

// The clip's drawing for one change (made on first use), its caches dropped.
template <class F>
void change_drawing(const pennon_display::DisplayObject& clip, F&& change) {
    Drawing* drawing = pennon_display::as_drawing(clip);
    // Without a drawing the change is never called and the caller is not told. begin_bitmap_fill
    // notices it because its id stays empty.
    if (!drawing) return;
    pennon_display::invalidate_cached_bitmap(clip);
    change(*drawing);
}

// The casts keep the low byte of each shift, so bits above the lowest 24 are ignored: 0xFF8000
// gives 255, 128, 0.
swf::Color color_of(int32_t rgb, uint8_t alpha) {
    return swf::Color{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                      alpha};
}

// A percentage to an alpha byte: clamped to 0..100, scaled in 32-bit floats; NaN 0.
uint8_t alpha_byte(double percent) {
    if (std::isnan(percent)) return 0;
    // The cast below truncates: 50 percent is 127.5 and becomes 127.
    const float a = static_cast<float>(std::clamp(percent, 0.0, 100.0)) / 100.0f * 255.0f;
    return static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f));
}

Result<int32_t> rgb_argument(Activation& a, Value v) {
    auto n = PENNON_TRY(v.coerce_to_f64(a));
    return f64_to_i32(n);
}

// 16.16 from a float: truncated, saturated, NaN 0.
swf::Fixed16 fixed_16_16(float v) {
    if (std::isnan(v)) return swf::Fixed16{0};
    // Worked in double because a float cannot hold the upper bound 2147483647 exactly. 0.5 gives
    // 32768, and 40000 is held at the upper bound.
    const double x = std::trunc(static_cast<double>(v) * 65536.0);
    return swf::Fixed16{static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0))};
}

sw::Matrix swf_matrix(const pennon_render::Matrix& m) {
    sw::Matrix out;
    out.a = fixed_16_16(m.a);
    out.b = fixed_16_16(m.b);
    out.c = fixed_16_16(m.c);
    out.d = fixed_16_16(m.d);
    out.tx = m.tx;
    out.ty = m.ty;
    return out;
}

// The result views the text held in keep, so keep must outlive it and must not be refilled while
// the view is in use. A failed conversion gives none instead of an error, and callers then fall
// back to their defaults.
std::optional<WStr> string_or_none(Activation& a, Value v, AvmString& keep) {
    auto s = v.coerce_to_string(a);
    if (!s) return std::nullopt;
    keep = *s;
    return WStr(keep);
}

bool is(WStr s, const char* text) { return s == WStr::from_latin1(text); }

Result<Value> begin_fill(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip) return Value();
    // Stays none when there are no arguments, which makes the call do the same as endFill.
    std::optional<sw::FillStyle> fill;
    if (!args.empty()) {
        const int32_t rgb = PENNON_TRY(rgb_argument(a, args[0]));
        // A missing alpha means 100, fully opaque; one that converts to NaN ends up as 0, fully
        // transparent.
        const double alpha = args.size() > 1 ? PENNON_TRY(args[1].coerce_to_f64(a)) : 100.0;
        fill = sw::FillStyle(color_of(rgb, alpha_byte(alpha)));
    }
    change_drawing(*clip, [&](Drawing& d) { d.new_fill(std::move(fill), std::nullopt); });
    return Value();
}

Result<Value> end_fill(Activation&, Object this_obj, std::span<const Value>) {
    if (const auto clip = drawing_clip(this_obj))
        change_drawing(*clip, [](Drawing& d) { d.new_fill(std::nullopt, std::nullopt); });
    return Value();
}

Result<Value> clear(Activation&, Object this_obj, std::span<const Value>) {
    if (const auto clip = drawing_clip(this_obj)) change_drawing(*clip, [](Drawing& d) { d.clear(); });
    return Value();
}

// One body serves moveTo and lineTo, which differ only in the command built. Fewer than two
// arguments draw nothing, and further ones are ignored.
template <bool Line>
Result<Value> move_or_line_to(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip || args.size() < 2) return Value();
    const double x = PENNON_TRY(args[0].coerce_to_f64(a));
    const double y = PENNON_TRY(args[1].coerce_to_f64(a));
    const auto command = Line ? DrawCommand::line_to(pixels_to_twips(x), pixels_to_twips(y))
                              : DrawCommand::move_to(pixels_to_twips(x), pixels_to_twips(y));
    change_drawing(*clip, [&](Drawing& d) { d.draw_command(command); });
    return Value();
}

Result<Value> curve_to(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip || args.size() < 4) return Value();
    int32_t t[4];
    // The order is control x, control y, anchor x, anchor y. A failed conversion leaves the method
    // at once, so no partial curve reaches the drawing.
    for (size_t i = 0; i < 4; ++i) t[i] = pixels_to_twips(PENNON_TRY(args[i].coerce_to_f64(a)));
    change_drawing(*clip, [&](Drawing& d) { d.draw_command(DrawCommand::quad_to(t[0], t[1], t[2], t[3])); });
    return Value();
}

Result<Value> line_style(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip) return Value();
    // No arguments at all remove the line style, unlike a width of 0, which still sets one.
    if (args.empty()) {
        change_drawing(*clip, [](Drawing& d) { d.set_line_style(std::nullopt); });
        return Value();
    }
    double width = PENNON_TRY(args[0].coerce_to_f64(a));
    // Widths are whole pixels from 0 to 255: 2.7 becomes 2, and -3 becomes 0. NaN skips this step.
    if (!std::isnan(width)) width = std::trunc(std::clamp(width, 0.0, 255.0));
    swf::Color color = swf::Color::black();
    // Set whatever the arguments say; the later arguments only add flags to it.
    uint16_t flags = sw::LineStyleFlag::NO_CLOSE;
    int16_t miter = 0;
    if (args.size() > 1) {
        const int32_t rgb = PENNON_TRY(rgb_argument(a, args[1]));
        const double alpha = args.size() > 2 ? PENNON_TRY(args[2].coerce_to_f64(a)) : 100.0;
        color = color_of(rgb, alpha_byte(alpha));
    }
    if (args.size() > 3 && args[3].as_bool(a.swf_version())) flags |= sw::LineStyleFlag::PIXEL_HINTING;
    AvmString keep;
    if (args.size() > 4) {
        if (auto mode = string_or_none(a, args[4], keep)) {
            // Each flag stops the stroke from scaling along one axis, so "none" needs both. Other
            // text, or text that fails to convert, leaves both clear and the stroke scales with
            // the clip.
            if (is(*mode, "none")) flags |= sw::LineStyleFlag::NO_V_SCALE | sw::LineStyleFlag::NO_H_SCALE;
            else if (is(*mode, "vertical")) flags |= sw::LineStyleFlag::NO_V_SCALE;
            else if (is(*mode, "horizontal")) flags |= sw::LineStyleFlag::NO_H_SCALE;
        }
    }
    if (args.size() > 5) {
        uint16_t cap = 0;
        if (auto caps = string_or_none(a, args[5], keep)) cap = is(*caps, "square") ? 2 : is(*caps, "none") ? 1 : 0;
        // The two-bit cap goes into both the start and the end field, so both ends look alike:
        // "square" gives 2 << 6 | 2 << 8, which is 640. Other text keeps 0, the round cap.
        flags |= static_cast<uint16_t>(cap << 6 | cap << 8);
    }
    if (args.size() > 6) {
        const auto joint = string_or_none(a, args[6], keep);
        if (joint && is(*joint, "miter")) {
            flags |= sw::LineStyleFlag::MITER;
            // The limit used when none is given: 768 is 3.0 in 8.8 fixed point.
            miter = 768;
            // The limit is converted only for a miter joint. With any other joint its valueOf does
            // not run and cannot fail the call.
            if (args.size() > 7) {
                const double limit = PENNON_TRY(args[7].coerce_to_f64(a));
                miter = pennon_rules::fixed8_bits(std::clamp(limit, 0.0, 255.0));
            }
        } else if (joint && is(*joint, "bevel")) {
            flags |= sw::LineStyleFlag::BEVEL;
        }
    }
    sw::LineStyle style;
    style.width = swf::Twips{pixels_to_twips(width)};
    style.fill_style = sw::FillStyle(color);
    style.flags.bits = flags;
    style.miter_limit = swf::Fixed8{miter};
    change_drawing(*clip, [&](Drawing& d) { d.set_line_style(style); });
    return Value();
}

// Steps shared by beginGradientFill and lineGradientStyle: none when the
// arguments make no gradient.
Result<std::optional<sw::FillStyle>> gradient_fill(Activation& a, std::span<const Value> args, const char* method) {
    using Out = std::optional<sw::FillStyle>;
    // Reads args[0] to args[4] unchecked, so callers must make sure of at least five arguments. An
    // unknown type returns before the others are converted.
    const AvmString type_text = PENNON_TRY(args[0].coerce_to_string(a));
    const auto type = parse_gradient_type(type_text);
    if (!type) {
        PENNON_WARN(kMovieClipDrawingTarget, "{} received invalid fill type {}", method, args[0].debug());
        return Out();
    }
    const Object colors = PENNON_TRY(args[1].coerce_to_object_or_bare(a));
    const Object alphas = PENNON_TRY(args[2].coerce_to_object_or_bare(a));
    const Object ratios = PENNON_TRY(args[3].coerce_to_object_or_bare(a));
    // None here is a refusal already logged, not a script error; the matrix is then left unread.
    auto records = PENNON_TRY(build_gradient_records(a, method, colors, alphas, ratios));
    if (!records) return Out();
    const Object matrix_object = PENNON_TRY(args[4].coerce_to_object_or_bare(a));
    const sw::Matrix matrix = PENNON_TRY(gradient_object_to_matrix(matrix_object, a));
    sw::GradientSpread spread = sw::GradientSpread::Pad;
    AvmString keep;
    if (args.size() > 5) spread = parse_spread_method(string_or_none(a, args[5], keep));
    sw::GradientInterpolation interpolation = sw::GradientInterpolation::Rgb;
    if (args.size() > 6) {
        const auto name = string_or_none(a, args[6], keep);
        if (name && is(*name, "linearRGB")) interpolation = sw::GradientInterpolation::LinearRgb;
    }
    double focal = 0;
    // A failed conversion counts as 0 and does not end the call, unlike the errors of the first
    // five arguments.
    if (args.size() > 7) focal = args[7].coerce_to_f64(a).value_or(0.0);
    sw::Gradient gradient{matrix, spread, interpolation, std::move(*records)};
    // A linear gradient drops the focal point, although the argument has been converted by now.
    if (*type == GradientType::Linear) return Out(sw::FillStyle(sw::LinearGradient{std::move(gradient)}));
    // A focal point of 0 is the centre, which the plain radial style already describes; a value
    // such as 0.5 takes the focal style.
    if (focal == 0) return Out(sw::FillStyle(sw::RadialGradient{std::move(gradient)}));
    const int16_t point = pennon_rules::fixed8_bits(focal);
    return Out(sw::FillStyle(sw::FocalGradient{std::move(gradient), swf::Fixed8{point}}));
}

Result<Value> begin_gradient_fill(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip) return Value();
    // This ends the current fill, whereas a wrong argument count or a refused gradient further
    // down leaves it as it was.
    if (args.empty() || args[0].is_undefined()) {
        change_drawing(*clip, [](Drawing& d) { d.new_fill(std::nullopt, std::nullopt); });
        return Value();
    }
    // The three arguments after the matrix need SWF 8; an older movie passing six or more gets no
    // change at all.
    if (args.size() < 5 || args.size() > 8 || (args.size() > 5 && a.swf_version() < 8)) return Value();
    auto fill = PENNON_TRY(gradient_fill(a, args, "beginGradientFill()"));
    if (!fill) return Value();
    change_drawing(*clip, [&](Drawing& d) { d.new_fill(std::move(fill), std::nullopt); });
    return Value();
}

Result<Value> line_gradient_style(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    // No version test is needed for the optional arguments, because the member table marks this
    // method for SWF 8.
    if (!clip || args.size() < 5 || args.size() > 8) return Value();
    auto fill = PENNON_TRY(gradient_fill(a, args, "lineGradientStyle()"));
    if (!fill) return Value();
    change_drawing(*clip, [&](Drawing& d) { d.set_line_fill_style(std::move(*fill)); });
    return Value();
}

// The bitmap's entry stays in the drawing's list even when reading the
// matrix fails afterwards.
Result<Value> begin_bitmap_fill(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = drawing_clip(this_obj);
    if (!clip) return Value();
    // Used when no bitmap can be had: the open fill ends instead of carrying on. A script error
    // while reading the matrix does not come through here, so that fill stays.
    auto no_fill = [&] { change_drawing(*clip, [](Drawing& d) { d.new_fill(std::nullopt, std::nullopt); }); };
    const auto bitmap =
        args.empty() || !args[0].is_object() ? std::nullopt : bitmap_data::bitmap_of(args[0].get_object());
    if (!bitmap) {
        no_fill();
        return Value();
    }
    pennon_render::BitmapHandle handle = (*bitmap)->bitmap_handle(bitmap_data::renderer_of(a));
    if (!handle) {
        no_fill();
        return Value();
    }
    std::optional<uint16_t> id;
    change_drawing(*clip, [&](Drawing& d) {
        // The entry holds the bitmap data weakly, so the drawing does not keep it alive by itself.
        id = d.add_bitmap(
            pennon_display::BitmapInfo{std::move(handle), (*bitmap)->width(), (*bitmap)->height(), bitmap->weak()});
    });
    if (!id) {
        no_fill();
        return Value();
    }
    const Object m = PENNON_TRY(arg(args, 1).coerce_to_object_or_bare(a));
    pennon_render::Matrix matrix;
    std::optional<Value> fields[6];
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    bool all = true;
    // The fields are all fetched before one is converted, so script run by a conversion cannot
    // change which values are used. If one of the six is absent, the others are dropped too and
    // the matrix keeps its defaults.
    for (int i = 0; i < 6; ++i) {
        fields[i] = m.get_local_stored(WStr::from_latin1(names[i]), a);
        all = all && fields[i].has_value();
    }
    if (all) {
        double v[6];
        for (int i = 0; i < 6; ++i) v[i] = PENNON_TRY(fields[i]->coerce_to_f64(a));
        matrix.a = static_cast<float>(v[0]);
        matrix.b = static_cast<float>(v[1]);
        matrix.c = static_cast<float>(v[2]);
        matrix.d = static_cast<float>(v[3]);
        matrix.tx = swf::Twips{pixels_to_twips(v[4])};
        matrix.ty = swf::Twips{pixels_to_twips(v[5])};
    }
    // Bitmap pixels to twips, applied first.
    pennon_render::Matrix scale;
    scale.a = 20.0f;
    scale.d = 20.0f;
    // The scale is on the right, so it multiplies a to d but leaves tx and ty, which are in twips
    // already: a of 2 becomes 40.
    matrix = matrix * scale;
    // The defaults differ: a missing repeat argument tiles the bitmap, a missing smoothing
    // argument leaves it unsmoothed.
    const bool repeating = args.size() < 3 || args[2].as_bool(a.swf_version());
    const bool smoothed = args.size() >= 4 && args[3].as_bool(a.swf_version());
    sw::FillStyle fill(sw::BitmapFill{*id, swf_matrix(matrix), smoothed, repeating});
    change_drawing(*clip, [&](Drawing& d) { d.new_fill(std::move(fill), std::nullopt); });
    return Value();
}

}  // namespace

// Other text gives none, which gradient_fill treats as a refusal.
std::optional<GradientType> parse_gradient_type(WStr text) {
    if (is(text, "linear")) return GradientType::Linear;
    if (is(text, "radial")) return GradientType::Radial;
    return std::nullopt;
}

// Missing or unknown text falls back to Pad, so a bad spread name never refuses the gradient.
sw::GradientSpread parse_spread_method(std::optional<WStr> text) {
    if (text && is(*text, "reflect")) return sw::GradientSpread::Reflect;
    if (text && is(*text, "repeat")) return sw::GradientSpread::Repeat;
    return sw::GradientSpread::Pad;
}

Result<std::optional<std::vector<sw::GradientRecord>>> build_gradient_records(Activation& a, const char* method,
                                                                              Object colors, Object alphas,
                                                                              Object ratios) {
    using Out = std::optional<std::vector<sw::GradientRecord>>;
    const int32_t nc = PENNON_TRY(colors.length(a));
    const int32_t na = PENNON_TRY(alphas.length(a));
    const int32_t nr = PENNON_TRY(ratios.length(a));
    // Compares the full lengths, before the cap: arrays of 300, 300 and 256 are refused even
    // though only 256 entries would be read.
    if (nc != na || na != nr) {
        PENNON_WARN(kMovieClipDrawingTarget, "{} received different sized arrays for colors, alphas and ratios",
                    method);
        return Out();
    }
    // Longer arrays give their first 256 entries.
    const int32_t n = std::clamp(nc, 0, kMaxGradientRecords);
    std::vector<sw::GradientRecord> records;
    records.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Each entry counts as a step of script work, and running out of steps ends the loop with
        // an error.
        PENNON_TRY_VOID(a.context().count_steps(1));
        const int32_t rgb = PENNON_TRY(rgb_argument(a, colors.get_element(a, i)));
        const double alpha = PENNON_TRY(alphas.get_element(a, i).coerce_to_f64(a));
        const double ratio = PENNON_TRY(ratios.get_element(a, i).coerce_to_f64(a));
        // Values just outside 0 to 255 pass: -0.5 is stored as 0 and 255.9 as 255, while -1 and
        // 256 discard the whole gradient. NaN fails both comparisons and is stored as 0.
        if (ratio <= -1 || ratio >= 256) {
            PENNON_WARN(kMovieClipDrawingTarget, "{} received an invalid ratio value {}", method, ratio);
            return Out();
        }
        const double percent = std::isnan(alpha) ? alpha : std::clamp(alpha, 0.0, 100.0);
        const uint8_t r = std::isnan(ratio) ? 0 : static_cast<uint8_t>(std::clamp(ratio, 0.0, 255.0));
        records.push_back(sw::GradientRecord{r, color_of(rgb, alpha_byte(percent))});
    }
    return Out(std::move(records));
}

Result<sw::Matrix> gradient_object_to_matrix(Object o, Activation& a) {
    auto& mc = a.gc();
    auto type = PENNON_TRY(o.get_opt(AvmString::new_ascii_static(mc, "matrixType"), a, true));
    const AvmString type_text = PENNON_TRY(type.value_or(Value()).coerce_to_string(a));
    // Only "box" selects the w, h, r, x, y form; a missing matrixType also goes to the plain
    // matrix fields.
    if (!is(type_text, "box")) {
        const pennon_render::Matrix m = PENNON_TRY(object_to_matrix(o, a));
        return swf_matrix(m);
    }
    auto w_value = PENNON_TRY(o.get_opt(AvmString::new_ascii_static(mc, "w"), a, true));
    const double w = PENNON_TRY(w_value.value_or(Value()).coerce_to_f64(a));
    double rest[4];
    const char* names[] = {"h", "r", "x", "y"};
    for (int i = 0; i < 4; ++i) {
        const Value v = PENNON_TRY(o.get(AvmString::new_ascii_static(mc, names[i]), a));
        rest[i] = PENNON_TRY(v.coerce_to_f64(a));
    }
    const float wf = static_cast<float>(w), hf = static_cast<float>(rest[0]), rf = static_cast<float>(rest[1]);
    const float sn = std::sin(rf), cs = std::cos(rf);
    pennon_render::Matrix m;
    // A SWF gradient spans a square of 32768 twips, which is 1638.4 pixels, so dividing by that
    // scales it to the box: w of 819.2 with no rotation gives a of 0.5.
    m.a = cs * wf / 1638.4f;
    m.b = sn * hf / 1638.4f;
    m.c = -sn * wf / 1638.4f;
    m.d = cs * hf / 1638.4f;
    // Added as unsigned because signed overflow is undefined in C++; huge coordinates wrap around
    // instead.
    const auto wrap_add = [](int32_t p, int32_t q) {
        return static_cast<int32_t>(static_cast<uint32_t>(p) + static_cast<uint32_t>(q));
    };
    // The gradient square is centred on its origin, so half the size is added to reach the box's
    // middle: x of 100 and w of 200 give 2000 + 2000 = 4000 twips.
    m.tx = swf::Twips{wrap_add(pixels_to_twips(rest[2]), pixels_to_twips(wf / 2.0f))};
    m.ty = swf::Twips{wrap_add(pixels_to_twips(rest[3]), pixels_to_twips(hf / 2.0f))};
    return swf_matrix(m);
}

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

// The version attributes hide a member from movies older than that SWF version, so a new method
// needs the right one here.
constexpr Member kMembers[] = {
    method("beginFill", begin_fill, kHidden | attr::VERSION_6),
    method("beginGradientFill", begin_gradient_fill, kHidden | attr::VERSION_6),
    method("moveTo", move_or_line_to<false>, kHidden | attr::VERSION_6),
    method("lineTo", move_or_line_to<true>, kHidden | attr::VERSION_6),
    method("curveTo", curve_to, kHidden | attr::VERSION_6),
    method("lineStyle", line_style, kHidden | attr::VERSION_6),
    method("endFill", end_fill, kHidden | attr::VERSION_6),
    method("clear", clear, kHidden | attr::VERSION_6),
    method("lineGradientStyle", line_gradient_style, kHidden | attr::VERSION_8),
    method("beginBitmapFill", begin_bitmap_fill, kHidden | attr::VERSION_8),
};

}  // namespace

// The part_of name ties these members to MovieClip's prototype, next to those bound elsewhere.
constexpr ClassBinding binding{.name = "MovieClip drawing", .prototype = kMembers, .part_of = "MovieClip"};

}  // namespace pennon_core::avm1::globals::movie_clip_drawing
