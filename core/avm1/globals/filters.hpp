#pragma once
// The records behind the filter objects of flash.filters, the coercions the
// classes share, their dispatchers, and the bridge to and from render
// filters. A record is one arena object the payload points to: setters change
// it in place; the render filters are made from it by value.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "render/backend.hpp"
#include "render/filters.hpp"

namespace pennon_core::avm1::globals {

// The default angle of the shadow and bevel filters, in radians (not quite pi/4).
inline constexpr double kDefaultFilterAngle = 0.785398163;

enum class BevelType : uint8_t { Inner, Outer, Full };

struct DropShadowFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::DropShadowFilter};
    static constexpr bool gc_leaf = true;
    double distance = 4.0;
    double angle = kDefaultFilterAngle;
    double blur_x = 4.0, blur_y = 4.0;
    swf::Color color{0, 0, 0, 255};
    int32_t quality = 1;
    uint16_t strength = 256;
    bool inner = false, knockout = false, hide_object = false;
};

struct GlowFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::GlowFilter};
    static constexpr bool gc_leaf = true;
    double blur_x = 6.0, blur_y = 6.0;
    swf::Color color{255, 0, 0, 255};
    int32_t quality = 1;
    uint16_t strength = 512;
    bool inner = false, knockout = false;
};

struct BlurFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::BlurFilter};
    static constexpr bool gc_leaf = true;
    double blur_x = 4.0, blur_y = 4.0;
    int32_t quality = 1;
};

struct BevelFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::BevelFilter};
    static constexpr bool gc_leaf = true;
    double distance = 4.0;
    double angle = kDefaultFilterAngle;
    double blur_x = 4.0, blur_y = 4.0;
    swf::Color highlight{255, 255, 255, 255};
    swf::Color shadow{0, 0, 0, 255};
    int32_t quality = 1;
    uint16_t strength = 256;
    bool knockout = false;
    BevelType type = BevelType::Inner;
};

struct GradientFilterEntry {
    swf::Color color{0, 0, 0, 0};
    uint8_t ratio = 0;
};

// Gradient glow and gradient bevel: the payload kind tells them apart.
struct GradientFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::GradientGlowFilter,
                                                    NativeObject::Kind::GradientBevelFilter};
    static constexpr bool gc_leaf = true;
    static constexpr size_t kMaxEntries = 16;
    double distance = 4.0;
    double angle = kDefaultFilterAngle;
    // Entries past the count keep their bytes for a later longer list.
    std::array<GradientFilterEntry, kMaxEntries> entries{};
    uint8_t count = 0;
    double blur_x = 4.0, blur_y = 4.0;
    int32_t quality = 1;
    uint16_t strength = 256;
    BevelType type = BevelType::Inner;
    bool knockout = false;
};

struct ConvolutionFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::ConvolutionFilter};
    static constexpr bool gc_leaf = true;
    // The most entries the matrix setter keeps (only 15 x 15 are ever drawn).
    static constexpr int32_t kMaxMatrix = 65536;
    uint8_t matrix_x = 0, matrix_y = 0;
    std::vector<float> matrix;
    float divisor = 1.0f;
    float bias = 0.0f;
    bool preserve_alpha = true, clamp = true;
    swf::Color color{0, 0, 0, 0};
};

struct ColorMatrixFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::ColorMatrixFilter};
    static constexpr bool gc_leaf = true;
    std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

struct DisplacementMapFilterData {
    static constexpr NativeObject::Kind kKinds[] = {NativeObject::Kind::DisplacementMapFilter};
    // The BitmapData pixels of the map (none: no map).
    pennon_gc::GcErased map_bitmap;
    int32_t point_x = 0, point_y = 0;
    int32_t component_x = 0, component_y = 0;
    float scale_x = 0.0f, scale_y = 0.0f;
    pennon_render::DisplacementMapFilterMode mode = pennon_render::DisplacementMapFilterMode::Wrap;
    swf::Color color{0, 0, 0, 0};
    void trace(pennon_gc::Tracer& t) const { t.visit(map_bitmap); }
};

// The record of `o` when its payload is of kind `k`.
template <class T>
std::optional<pennon_gc::Gc<T>> filter_record(Object o, NativeObject::Kind k) {
    const NativeObject& n = o.storage().native();
    if (n.kind != k) return std::nullopt;
    return n.handle.downcast_unchecked<T>();
}

// The coercions shared by the classes.
namespace filter_values {
Result<double> angle(Activation& a, Value v);  // degrees in, radians out
Value angle_out(double radians);
Result<void> color(Activation& a, Value v, swf::Color& into);  // red, green, blue only
Value color_out(swf::Color c);
Result<uint8_t> alpha(Activation& a, Value v);
Value alpha_out(uint8_t a);
Result<double> blur(Activation& a, Value v);
Result<double> gradient_blur(Activation& a, Value v);  // NaN gives 0
Result<uint16_t> strength(Activation& a, Value v);
Value strength_out(uint16_t raw);
Result<int32_t> quality(Activation& a, Value v);
Result<BevelType> type(Activation& a, Value v);
Value type_out(Activation& a, BevelType t);
// 16.16 from a value, truncated, saturated, NaN 0.
swf::Fixed16 fixed16(double v);
}  // namespace filter_values

namespace bitmap_filter {
// BitmapFilter.prototype.clone.
Result<Value> clone(Activation& activation, Object this_obj, std::span<const Value> args);
// The render filter an object's payload describes; none for other objects.
// The map bitmap of a displacement filter needs the renderer's texture:
// without a renderer the filter has no map.
std::optional<pennon_render::Filter> avm1_to_filter(Object object, pennon_render::RenderBackend* renderer = nullptr);
// A new filter object describing `filter`, with the class prototype of the
// environment for `swf_version`.
Value filter_to_avm1(Activation& activation, uint8_t swf_version, const pennon_render::Filter& filter);
// The `filters` property of clips, buttons and text fields: a new array of
// new objects, and the list an assigned array converts to.
Result<Value> display_filters(Activation& activation, Object display);
Result<void> set_display_filters(Activation& activation, Object display, Value value);
// Natives of that property for a prototype (this is the display object).
Result<Value> filters_getter(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> filters_setter(Activation& activation, Object this_obj, std::span<const Value> args);
}  // namespace bitmap_filter

// The prototype at flash.<package>.<name>.prototype of the environment for
// `swf_version`, each step a plain own read; none when a step is missing.
std::optional<Object> package_prototype(Activation& activation, uint8_t swf_version, const char* package,
                                        const char* name);

}  // namespace pennon_core::avm1::globals
