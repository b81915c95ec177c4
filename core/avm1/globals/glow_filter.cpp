// GlowFilter (ASnative 1103): a blurred, coloured copy of the object's alpha.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::glow_filter {

namespace {

using Data = GlowFilterData;
using namespace filter_binding;

// color and alpha are two properties over the same member, Data::color.
constexpr Property<Data> kColor = color_field<Data, &Data::color>("color");
constexpr Property<Data> kAlpha = alpha_field<Data, &Data::color>("alpha");
constexpr Property<Data> kQuality = quality_field<Data>("quality");
constexpr Property<Data> kInner = boolean_field<Data, &Data::inner>("inner");
constexpr Property<Data> kKnockout = boolean_field<Data, &Data::knockout>("knockout");
constexpr Property<Data> kBlurX = blur_field<Data, &Data::blur_x>("blurX");
constexpr Property<Data> kBlurY = blur_field<Data, &Data::blur_y>("blurY");
constexpr Property<Data> kStrength = strength_field<Data>("strength");

// The order of the member table, which is not that of the constructor's arguments: quality is
// third here, blurX third there.
constexpr Property<Data> kProperties[] = {kColor, kAlpha, kQuality, kInner, kKnockout, kBlurX, kBlurY, kStrength};
// Constructor arguments by position, so new GlowFilter(0xFF0000, 0.5, 8) gives the colour, the
// alpha and blurX. Reordering this list changes what existing scripts set, so a change to
// kProperties must not be copied here blindly.
constexpr Set<Data> kArguments[] = {kColor.apply,    kAlpha.apply,   kBlurX.apply, kBlurY.apply,
                                    kStrength.apply, kQuality.apply, kInner.apply, kKnockout.apply};
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::GlowFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

// The same kConstruct serves as the constructor here and goes into the prototype table above.
constexpr ClassBinding binding{
    .name = "GlowFilter", .native_class = 1103, .call = empty_native, .construct = kConstruct, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::glow_filter
