// The nine filter classes of flash.filters on their class objects: bodies
// that construct through the dispatchers, the prototypes' accessors (from
// SWF 8) and BitmapFilter's clone.
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::filters {

namespace {

template <TableNativeFunction F, uint16_t I>
Result<Value> construct_with(Activation& a, Object this_obj, std::span<const Value> args) {
    return F(a, this_obj, args, I);
}

struct FilterClass {
    const char* name;
    TableNativeFunction method;
    NativeFunction construct;
    std::initializer_list<const char*> properties;  // getter 2i+1, setter 2i+2
};

const FilterClass kFilterClasses[] = {
    {"DropShadowFilter",
     drop_shadow_filter::method,
     construct_with<drop_shadow_filter::method, 0>,
     {"distance", "angle", "color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength",
      "hideObject"}},
    {"BlurFilter", blur_filter::method, construct_with<blur_filter::method, 0>, {"blurX", "blurY", "quality"}},
    {"GlowFilter",
     glow_filter::method,
     construct_with<glow_filter::method, 0>,
     {"color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength"}},
    {"BevelFilter",
     bevel_filter::method,
     construct_with<bevel_filter::method, 0>,
     {"distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha", "quality", "strength",
      "knockout", "blurX", "blurY", "type"}},
    {"GradientGlowFilter",
     gradient_filter::method,
     construct_with<gradient_filter::method, 0>,
     {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality", "strength", "knockout", "type"}},
    {"GradientBevelFilter",
     gradient_filter::method,
     construct_with<gradient_filter::method, 1000>,
     {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality", "strength", "knockout", "type"}},
    {"ConvolutionFilter",
     convolution_filter::method,
     construct_with<convolution_filter::method, 0>,
     {"matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color", "alpha"}},
    {"ColorMatrixFilter", color_matrix_filter::method, construct_with<color_matrix_filter::method, 0>, {"matrix"}},
    {"DisplacementMapFilter",
     displacement_map_filter::method,
     construct_with<displacement_map_filter::method, 0>,
     {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX", "scaleY", "mode", "color", "alpha"}},
};

}  // namespace

std::optional<FunctionData> class_body(std::string_view name) {
    for (const FilterClass& c : kFilterClasses)
        if (name == c.name) return FunctionData::of_native(empty_native, c.construct);
    return std::nullopt;
}

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto table = [&](TableNativeFunction f, uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(f, i), fn_proto, std::nullopt);
    };
    for (const FilterClass& c : kFilterClasses) {
        const Object proto = t.proto(c.name);
        uint16_t i = 0;
        for (const char* p : c.properties) {
            proto.add_property(mc, AvmString::new_ascii_static(mc, p), table(c.method, 2 * i + 1),
                               table(c.method, 2 * i + 2), attr::VERSION_8);
            ++i;
        }
    }
    t.proto("BitmapFilter")
        .define_value(mc, AvmString::new_ascii_static(mc, "clone"),
                      Value::object(FunctionObject::build(mc, FunctionData::of_native(bitmap_filter::clone), fn_proto,
                                                          std::nullopt)),
                      0);
}

}  // namespace pennon_core::avm1::globals::filters
