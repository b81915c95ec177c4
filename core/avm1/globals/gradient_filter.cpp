// GradientGlowFilter and GradientBevelFilter (ASnative 1108; index 0 makes a
// glow, 1000 a bevel): colours from up to 16 gradient entries, fitted from
// the three arrays colors, alphas and ratios.
#include <cmath>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::gradient_filter {

namespace {

using Data = GradientFilterData;
namespace fv = filter_values;
using namespace filter_binding;

// One channel of the entries as a new array.
template <Value (*Channel)(const GradientFilterEntry&)>
Result<Value> entries_array(Activation& a, const Data& d) {
    // Builds a new array at each read, so a script that changes an element of filter.colors
    // changes its copy and has to assign the array back to reach the filter. The length is count,
    // not the capacity of entries.
    std::vector<Value> values;
    for (uint8_t i = 0; i < d.count; ++i) values.push_back(Channel(d.entries[i]));
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

Value color_of(const GradientFilterEntry& e) { return fv::color_out(e.color); }
Value alpha_of(const GradientFilterEntry& e) { return fv::alpha_out(e.color.a); }
Value ratio_of(const GradientFilterEntry& e) { return Value::number(e.ratio); }

// Elements are read one by one (each may run script); the record is
// changed after each read, as the entries are.
Result<void> set_colors(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    // Sets the number of entries for the whole gradient, as well as their red, green and blue.
    // Alphas and ratios are left alone, so an entry that a longer array brings into use shows
    // whatever it held before.
    auto o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    auto len = PENNON_TRY(o.length(a));
    const auto n = static_cast<uint8_t>(std::clamp<int32_t>(len, 0, Data::kMaxEntries));
    // count changes before the first element is read. If an element then fails to convert, the new
    // count and the colours stored so far remain.
    record.write(a.gc()).count = n;
    for (uint8_t i = 0; i < n; ++i) {
        // The loop runs to the fixed n, which is at most kMaxEntries, so the index stays inside
        // entries even if a conversion runs a script that assigns the filter's arrays again.
        auto rgb = PENNON_TRY(o.get_element(a, i).coerce_to_u32(a));
        swf::Color& c = record.write(a.gc()).entries[i].color;
        // The casts keep the low eight bits: 0xFF8040 gives 0xFF, 0x80 and 0x40, and bits above
        // the 24 are dropped.
        c.r = static_cast<uint8_t>(rgb >> 16);
        c.g = static_cast<uint8_t>(rgb >> 8);
        c.b = static_cast<uint8_t>(rgb);
    }
    return {};
}

// Never changes count: surplus elements are ignored, and entries beyond the end of the array
// become opaque. A value that is no object leaves the filter as it was, whereas set_colors coerces
// it.
Result<void> set_alphas(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    if (!v.is_object()) return {};
    const Object o = v.get_object();
    auto len = PENNON_TRY(o.length(a));
    const int32_t m = std::max(len, 0);
    for (uint8_t i = 0; i < record->count; ++i) {
        uint8_t alpha = 255;
        if (i < m) {
            auto x = PENNON_TRY(o.get_element(a, i).coerce_to_f64(a));
            // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Values that are not finite
            // keep 255; the test is needed because clamp would let NaN through to a cast that is
            // undefined for it.
            if (std::isfinite(x)) alpha = static_cast<uint8_t>(std::clamp(x * 255.0 + 0.5, 0.0, 255.0));
        }
        record.write(a.gc()).entries[i].color.a = alpha;
    }
    return {};
}

Result<void> set_ratios(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    if (!v.is_object()) return {};
    const Object o = v.get_object();
    auto len = PENNON_TRY(o.length(a));
    const int32_t m = std::max(len, 0);
    // Ratios can shorten the gradient but not lengthen it: four colours with three ratios leave
    // three entries, and an empty array leaves none.
    record.write(a.gc()).count = static_cast<uint8_t>(std::min<int32_t>(record->count, m));
    for (uint8_t i = 0; i < record->count; ++i) {
        auto r = PENNON_TRY(o.get_element(a, i).coerce_to_i32(a));
        // Ratios are clamped, not wrapped: 300 is stored as 255 and -5 as 0.
        record.write(a.gc()).entries[i].ratio = static_cast<uint8_t>(std::clamp<int32_t>(r, 0, 255));
    }
    return {};
}

constexpr Property<Data> kDistance = number_field<Data, &Data::distance>("distance");
constexpr Property<Data> kAngle = angle_field<Data, &Data::angle>("angle");
constexpr Property<Data> kColors = property<Data, entries_array<color_of>, set_colors>("colors");
constexpr Property<Data> kAlphas = property<Data, entries_array<alpha_of>, set_alphas>("alphas");
constexpr Property<Data> kRatios = property<Data, entries_array<ratio_of>, set_ratios>("ratios");
constexpr Property<Data> kBlurX = field<Data, &Data::blur_x, fv::gradient_blur, out::number>("blurX");
constexpr Property<Data> kBlurY = field<Data, &Data::blur_y, fv::gradient_blur, out::number>("blurY");
constexpr Property<Data> kQuality = quality_field<Data>("quality");
constexpr Property<Data> kStrength = strength_field<Data>("strength");
constexpr Property<Data> kKnockout = boolean_field<Data, &Data::knockout>("knockout");
constexpr Property<Data> kType = type_field<Data>("type");

constexpr Property<Data> kProperties[] = {kDistance, kAngle,   kColors,   kAlphas,   kRatios, kBlurX,
                                          kBlurY,    kQuality, kStrength, kKnockout, kType};
// colors has to come before alphas and ratios, because it sets the count that both of them work
// within. Applied earlier, they would go by the count from before.
constexpr Set<Data> kArguments[] = {kDistance.apply, kAngle.apply, kColors.apply,  kAlphas.apply,
                                    kRatios.apply,   kBlurX.apply, kBlurY.apply,   kStrength.apply,
                                    kQuality.apply,  kType.apply,  kKnockout.apply};
// Glow and bevel share the record, the setters and the argument order; the Kind given to construct
// is what tells the objects apart.
constexpr NativeFunction kGlow = construct<Data, NativeObject::Kind::GradientGlowFilter, kArguments>;
constexpr NativeFunction kBevel = construct<Data, NativeObject::Kind::GradientBevelFilter, kArguments>;
constexpr auto kGlowMembers = prototype(kGlow, kProperties);
constexpr auto kBevelMembers = unindexed(kProperties);
// The bevel's constructor is index 1000 of the glow's table.
constexpr Member kGlowStatics[] = {native_only("GradientBevelFilter", kBevel, 1000)};

}  // namespace

constexpr ClassBinding glow{.name = "GradientGlowFilter",
                            .native_class = 1108,
                            .call = empty_native,
                            .construct = kGlow,
                            .prototype = kGlowMembers,
                            .statics = kGlowStatics};
// No native_class here: the bevel has no table of its own, which is why its members are unindexed
// and its constructor hangs in the glow's statics.
constexpr ClassBinding bevel{
    .name = "GradientBevelFilter", .call = empty_native, .construct = kBevel, .prototype = kBevelMembers};

}  // namespace pennon_core::avm1::globals::gradient_filter
