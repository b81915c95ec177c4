// BevelFilter (ASnative 1107): a highlight on one side, a shadow on the other.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::bevel_filter {

namespace {

using Data = BevelFilterData;
using namespace filter_binding;

// Declares each filter field once as a Property constant, then builds both the prototype's members
// and the constructor's argument list from those constants. A colour and its alpha are two
// properties over one Data field: highlightColor and highlightAlpha both work on Data::highlight,
// as the shadow pair does on Data::shadow. The binding at the end ties the constructor and the
// members to the ASnative class number.
constexpr Property<Data> kDistance = number_field<Data, &Data::distance>("distance");
constexpr Property<Data> kAngle = angle_field<Data, &Data::angle>("angle");
constexpr Property<Data> kHighlightColor = color_field<Data, &Data::highlight>("highlightColor");
constexpr Property<Data> kHighlightAlpha = alpha_field<Data, &Data::highlight>("highlightAlpha");
constexpr Property<Data> kShadowColor = color_field<Data, &Data::shadow>("shadowColor");
constexpr Property<Data> kShadowAlpha = alpha_field<Data, &Data::shadow>("shadowAlpha");
constexpr Property<Data> kQuality = quality_field<Data>("quality");
constexpr Property<Data> kStrength = strength_field<Data>("strength");
constexpr Property<Data> kKnockout = boolean_field<Data, &Data::knockout>("knockout");
constexpr Property<Data> kBlurX = blur_field<Data, &Data::blur_x>("blurX");
constexpr Property<Data> kBlurY = blur_field<Data, &Data::blur_y>("blurY");
constexpr Property<Data> kType = type_field<Data>("type");

constexpr Property<Data> kProperties[] = {kDistance,    kAngle,       kHighlightColor, kHighlightAlpha,
                                          kShadowColor, kShadowAlpha, kQuality,        kStrength,
                                          kKnockout,    kBlurX,       kBlurY,          kType};
// Constructor arguments by position, which is not the property order: after shadowAlpha come
// blurX, blurY, strength, quality, type, knockout, while the table above goes on with quality,
// strength, knockout. A new property needs a place in both lists to be readable and to be accepted
// by the constructor.
constexpr Set<Data> kArguments[] = {
    kDistance.apply, kAngle.apply, kHighlightColor.apply, kHighlightAlpha.apply, kShadowColor.apply, kShadowAlpha.apply,
    kBlurX.apply,    kBlurY.apply, kStrength.apply,       kQuality.apply,        kType.apply,        kKnockout.apply};
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::BevelFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

constexpr ClassBinding binding{
    .name = "BevelFilter", .native_class = 1107, .call = empty_native, .construct = kConstruct, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::bevel_filter
