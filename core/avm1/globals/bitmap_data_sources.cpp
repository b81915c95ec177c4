// BitmapData methods that read a source bitmap into this one: copyPixels,
// applyFilter, threshold, pixelDissolve, paletteMap, merge and copyChannel.
#include <algorithm>
#include <cmath>

#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/object_data.hpp"
#include "core/bitmap/copy_ops.hpp"
#include "core/bitmap/filter_ops.hpp"

namespace pennon_core::avm1::globals::bitmap_data {

namespace {

namespace pb = pennon_bitmap;

// The source checks every method here but applyFilter shares: the source
// (-2 not a BitmapData, -3 disposed), then the rectangle (-4 without one).
struct SourceArgs {
    pb::BitmapData source;
    // Taken as the script gave it, not clipped to the source, so it can reach outside the bitmap
    // or have a negative origin.
    pb::IntRect rect;
};
struct SourceOrCode {
    // Empty means that the checks refused the call and `code` is the answer; when it is set,
    // `code` is 0 and not read.
    std::optional<SourceArgs> args;
    double code = 0;
};

// Refusals travel in the value, while the Result's error side is left for failures in conversions
// and getters. The source is judged before the rectangle is read, so a disposed source with a bad
// rectangle gives -3, not -4.
Result<SourceOrCode> source_and_rect(Activation& a, std::span<const Value> args) {
    const Object src = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    const auto bd = bitmap_of(src);
    if (!bd) return SourceOrCode{std::nullopt, -2};
    if ((*bd)->disposed()) return SourceOrCode{std::nullopt, -3};
    const auto rect = PENNON_TRY(try_get_rect(a, arg(args, 1)));
    if (!rect) return SourceOrCode{std::nullopt, -4};
    return SourceOrCode{SourceArgs{*bd, *rect}, 0};
}

// A number into 0..4294967295, truncated; NaN 0.
uint32_t clamped_u32(double n) {
    // NaN passes through std::clamp unchanged, and casting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(n)) return 0;
    // Clamping has to precede the cast, since an out-of-range double has no defined conversion:
    // -3.7 gives 0 and 12.9 gives 12.
    return static_cast<uint32_t>(std::clamp(std::trunc(n), 0.0, 4294967295.0));
}

// Does its own source checks instead of using with_source, because its rectangle is read field by
// field and never refused with -4.
Result<Value> apply_filter_method(Activation& a, const pb::BitmapData& target, std::span<const Value> args) {
    const Object src_obj = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    const auto source = bitmap_of(src_obj);
    if (!source) return Value::number(-2);
    if ((*source)->disposed()) return Value::number(-3);
    const Object rect_obj = PENNON_TRY(arg(args, 1).coerce_to_object_or_bare(a));
    uint32_t rect[4];
    static constexpr const char* kFields[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const Value v = PENNON_TRY(rect_obj.get(AvmString::new_ascii_static(a.gc(), kFields[i]), a));
        // Each field is fetched and converted before the next, in the order of kFields. Negative
        // values become 0 on their own: x -5 with width 10 starts at 0 and keeps width 10.
        rect[i] = clamped_u32(PENNON_TRY(v.coerce_to_f64(a)));
    }
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    const Object filter_obj = PENNON_TRY(arg(args, 3).coerce_to_object_or_bare(a));
    auto& renderer = renderer_of(a);
    const auto filter = bitmap_filter::avm1_to_filter(filter_obj, &renderer);
    // An object that is no filter gives -1, the same code as a disposed target.
    if (!filter) return Value::number(-1);
    // Areas past the i32 range are clipped to the bitmaps all the same.
    auto i32 = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX)); };
    // The cap keeps large values positive: 3000000000 becomes 2147483647, where a plain cast would
    // make it negative.
    pb::apply_filter(renderer, target, *source, pb::IntRect{i32(rect[0]), i32(rect[1]), i32(rect[2]), i32(rect[3])},
                     dest.x, dest.y, *filter);
    return Value::number(0);
}

Result<Value> copy_pixels_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                                 std::span<const Value> args) {
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    // Kept optional because the default depends on the branch below: true with an alpha bitmap,
    // false without one.
    std::optional<bool> merge_alpha;
    if (args.size() >= 6) merge_alpha = args[5].as_bool(a.swf_version());
    const Object alpha_obj = PENNON_TRY(arg(args, 3).coerce_to_object_or_bare(a));
    auto& r = renderer_of(a);
    // An alpha argument that is no BitmapData, or a disposed one, is not an error: the plain copy
    // runs and the alpha point is never read.
    if (const auto alpha = live_bitmap_of(alpha_obj)) {
        const Object alpha_point = PENNON_TRY(arg(args, 4).coerce_to_object_or_bare(a));
        const IntPoint ap = PENNON_TRY(point_of(a, alpha_point));
        pb::copy_pixels_with_alpha_source(r, target, s.source, s.rect, dest.x, dest.y, *alpha, ap.x, ap.y,
                                          merge_alpha.value_or(true));
    } else {
        pb::copy_pixels(r, target, s.source, s.rect, dest.x, dest.y, merge_alpha.value_or(false));
    }
    return Value::number(0);
}

Result<Value> threshold_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                               std::span<const Value> args) {
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    // Indexing without a size check relies on the minimum of five arguments set in threshold().
    const AvmString op_text = PENNON_TRY(args[3].coerce_to_string(a));
    const pennon_wstr::WStr w = op_text.as_wstr();
    std::u16string text;
    text.reserve(w.len());
    for (uint32_t i = 0; i < w.len(); ++i) text.push_back(static_cast<char16_t>(w.at(i)));
    // An operator text that is not recognised acts as Less and raises no error.
    const auto op = pb::threshold_operation_from(text).value_or(pb::ThresholdOperation::Less);
    const ParametersExt p(args);
    const uint32_t value = PENNON_TRY(p.get_u32(a, 4));
    const uint32_t color = PENNON_TRY(p.get_u32(a, 5));
    // Without a mask all 32 bits take part in the comparison.
    const uint32_t mask = PENNON_TRY(p.try_get_u32(a, 6)).value_or(0xFFFFFFFFu);
    const bool copy_source = p.get_bool(a, 7);
    return Value::number(
        pb::threshold(renderer_of(a), target, s.source, s.rect, dest.x, dest.y, op, value, color, mask, copy_source));
}

Result<Value> pixel_dissolve_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                                    std::span<const Value> args) {
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    const int32_t seed = PENNON_TRY(args[3].coerce_to_i32(a));
    // With exactly four arguments nothing is dissolved and the answer is 0, though the point and
    // seed have been converted by then.
    if (args.size() == 4) return Value::number(0);
    const int32_t count = PENNON_TRY(args[4].coerce_to_i32(a));
    // The fill is read as signed and its bits reused as an unsigned colour, so -65536 arrives as
    // 0xFFFF0000. It is 0 when left out.
    const int32_t fill = args.size() >= 6 ? PENNON_TRY(args[5].coerce_to_i32(a)) : 0;
    return Value::number(pb::pixel_dissolve(renderer_of(a), target, s.source, s.rect, dest.x, dest.y, seed, count,
                                            static_cast<uint32_t>(fill)));
}

Result<Value> palette_map_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                                 std::span<const Value> args) {
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    pb::PaletteTable tables[4];
    // Shifts for the red, green, blue and alpha tables, in the order of arguments 3 to 6.
    constexpr int kShifts[] = {16, 8, 0, 24};
    for (size_t t = 0; t < 4; ++t) {
        const Value v = arg(args, 3 + t);
        // Starts from a table that changes nothing: entry 0x12 of the red one is 0x00120000. A
        // channel whose argument is not an object keeps it.
        for (uint32_t i = 0; i < 256; ++i) tables[t][i] = i << kShifts[t];
        if (!v.is_object()) continue;
        const Object list = v.get_object();
        // An object replaces all 256 entries, so a short list does not fall back to the unchanged
        // values past its end.
        for (int32_t i = 0; i < 256; ++i)
            tables[t][static_cast<size_t>(i)] = PENNON_TRY(list.get_element(a, i).coerce_to_u32(a));
    }
    pb::palette_map(renderer_of(a), target, s.source, s.rect, dest.x, dest.y, tables[0], tables[1], tables[2],
                    tables[3]);
    // Here -1 also follows a finished call, as in merge and copyChannel, so scripts cannot use it
    // to detect failure.
    return Value::number(-1);
}

Result<Value> merge_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                           std::span<const Value> args) {
    const IntPoint dest = PENNON_TRY(get_point(a, arg(args, 2)));
    const ParametersExt p(args);
    const int32_t red = PENNON_TRY(p.get_i32(a, 3));
    const int32_t green = PENNON_TRY(p.get_i32(a, 4));
    const int32_t blue = PENNON_TRY(p.get_i32(a, 5));
    // The multipliers go on as read, with no clamping here; only alpha has a default, 255, because
    // the minimum of six arguments covers the other three.
    const int32_t alpha = PENNON_TRY(p.try_get_i32(a, 6)).value_or(255);
    pb::merge(renderer_of(a), target, s.source, s.rect, dest.x, dest.y, red, green, blue, alpha);
    return Value::number(-1);
}

Result<Value> copy_channel_method(Activation& a, const pb::BitmapData& target, const SourceArgs& s,
                                  std::span<const Value> args) {
    const Object point = PENNON_TRY(args[2].coerce_to_object_or_bare(a));
    const ParametersExt p(args);
    const int32_t source_channel = PENNON_TRY(p.get_i32(a, 3));
    const int32_t dest_channel = PENNON_TRY(p.get_i32(a, 4));
    // The point's fields are read after both channels are converted, and x and y go through
    // coerce_to_i32 instead of get_point. Moving these reads up would change the order in which
    // script getters run.
    const Value x = PENNON_TRY(point.get(AvmString::new_ascii_static(a.gc(), "x"), a));
    const int32_t px = PENNON_TRY(x.coerce_to_i32(a));
    const Value y = PENNON_TRY(point.get(AvmString::new_ascii_static(a.gc(), "y"), a));
    const int32_t py = PENNON_TRY(y.coerce_to_i32(a));
    pb::copy_channel(renderer_of(a), target, s.source, s.rect, px, py, static_cast<uint32_t>(source_channel),
                     static_cast<uint32_t>(dest_channel));
    return Value::number(-1);
}

using SourceNative = Result<Value> (*)(Activation&, const pb::BitmapData&, const SourceArgs&, std::span<const Value>);

// A method reading a source bitmap and rectangle from its first arguments,
// given at least `Minimum` arguments; -1 on a disposed bitmap.
template <size_t Minimum, SourceNative F>
Result<Value> with_source(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto target = live_bitmap_of(this_obj);
    if (!target) return Value::number(-1);
    // Too few arguments give -1 before any is converted, even if the source is bad as well.
    // `Minimum` must cover every argument that F indexes directly, such as args[3] in
    // threshold_method.
    if (args.size() < Minimum) return Value::number(-1);
    const SourceOrCode checked = PENNON_TRY(source_and_rect(a, args));
    if (!checked.args) return Value::number(checked.code);
    return F(a, *target, *checked.args, args);
}

}  // namespace

Result<Value> apply_filter(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto target = live_bitmap_of(this_obj);
    if (!target) return Value::number(-1);
    return apply_filter_method(a, *target, args);
}
Result<Value> copy_pixels(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<3, copy_pixels_method>(a, this_obj, args);
}
Result<Value> threshold(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<5, threshold_method>(a, this_obj, args);
}
Result<Value> pixel_dissolve(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<4, pixel_dissolve_method>(a, this_obj, args);
}
Result<Value> palette_map(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<4, palette_map_method>(a, this_obj, args);
}
Result<Value> merge(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<6, merge_method>(a, this_obj, args);
}
Result<Value> copy_channel(Activation& a, Object this_obj, std::span<const Value> args) {
    return with_source<5, copy_channel_method>(a, this_obj, args);
}

}  // namespace pennon_core::avm1::globals::bitmap_data
