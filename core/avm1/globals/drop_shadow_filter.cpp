// DropShadowFilter (ASnative 1101): a blurred, offset, coloured copy of the
// object's alpha.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::drop_shadow_filter {

namespace {

using Data = DropShadowFilterData;
using namespace filter_binding;

// Each property is a constant of its own because two tables below use the same ones in different
// orders.
constexpr Property<Data> kDistance = number_field<Data, &Data::distance>("distance");
constexpr Property<Data> kAngle = angle_field<Data, &Data::angle>("angle");
// Shares Data::color with kAlpha, so the two properties work on parts of one stored value.
constexpr Property<Data> kColor = color_field<Data, &Data::color>("color");
constexpr Property<Data> kAlpha = alpha_field<Data, &Data::color>("alpha");
constexpr Property<Data> kQuality = quality_field<Data>("quality");
constexpr Property<Data> kInner = boolean_field<Data, &Data::inner>("inner");
constexpr Property<Data> kKnockout = boolean_field<Data, &Data::knockout>("knockout");
constexpr Property<Data> kBlurX = blur_field<Data, &Data::blur_x>("blurX");
constexpr Property<Data> kBlurY = blur_field<Data, &Data::blur_y>("blurY");
constexpr Property<Data> kStrength = strength_field<Data>("strength");
constexpr Property<Data> kHideObject = boolean_field<Data, &Data::hide_object>("hideObject");

// The properties handed to prototype. This order is not the constructor's: quality stands fifth
// here but is the eighth argument there.
constexpr Property<Data> kProperties[] = {kDistance, kAngle, kColor, kAlpha,    kQuality,   kInner,
                                          kKnockout, kBlurX, kBlurY, kStrength, kHideObject};
// The constructor's argument order, given by the setters alone: blurX, blurY and strength are
// arguments five to seven, then come quality and the three booleans. A new property has to be
// added to both tables if the constructor should accept it.
constexpr Set<Data> kArguments[] = {kDistance.apply, kAngle.apply,    kColor.apply,     kAlpha.apply,
                                    kBlurX.apply,    kBlurY.apply,    kStrength.apply,  kQuality.apply,
                                    kInner.apply,    kKnockout.apply, kHideObject.apply};
// Built from kArguments, and used both in the prototype table and as the binding's constructor.
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::DropShadowFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

constexpr ClassBinding binding{.name = "DropShadowFilter",
                               .native_class = 1101,
                               .call = empty_native,
                               .construct = kConstruct,
                               .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::drop_shadow_filter
