// BlurFilter (ASnative 1102).
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::blur_filter {

namespace {

using Data = BlurFilterData;
using namespace filter_binding;

constexpr Property<Data> kBlurX = blur_field<Data, &Data::blur_x>("blurX");
constexpr Property<Data> kBlurY = blur_field<Data, &Data::blur_y>("blurY");
constexpr Property<Data> kQuality = quality_field<Data>("quality");

// These become the prototype's properties. Each descriptor also carries the apply function that
// the constructor list below uses again.
constexpr Property<Data> kProperties[] = {kBlurX, kBlurY, kQuality};
// The order is the constructor's argument order: new BlurFilter(4, 6, 2) sets blurX 4, blurY 6 and
// quality 2. Reordering it changes what scripts get.
constexpr Set<Data> kArguments[] = {kBlurX.apply, kBlurY.apply, kQuality.apply};
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::BlurFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

constexpr ClassBinding binding{
    .name = "BlurFilter", .native_class = 1102, .call = empty_native, .construct = kConstruct, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::blur_filter
