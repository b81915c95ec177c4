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
    static constexpr bool gc_leaf = true;
    double blur_x = 6.0, blur_y = 6.0;
    swf::Color color{255, 0, 0, 255};
    int32_t quality = 1;
    uint16_t strength = 512;
    bool inner = false, knockout = false;
};

struct BlurFilterData {
    static constexpr bool gc_leaf = true;
    double blur_x = 4.0, blur_y = 4.0;
    int32_t quality = 1;
};

struct BevelFilterData {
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
    static constexpr bool gc_leaf = true;
    std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

struct DisplacementMapFilterData {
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

// A getter (odd index) or setter (even index, first argument) on the record
// of `this`; undefined for other objects and indexes.
template <class T, class Get, class Set>
Result<Value> access_filter(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index,
                            std::optional<pennon_gc::Gc<T>> record, Get get, Set set) {
    if (!record) return Value();
    if (index & 1) return get(a, **record, index);
    if (args.empty()) return Value();
    auto r = set(a, *record, index, args[0]);
    PENNON_TRY_VOID(r);
    return Value();
}

// A fresh record with the arguments applied through the setters of
// `setters` in order, attached to `this` when every one converted.
template <class T, class Set>
Result<Value> construct_filter(Activation& a, Object this_obj, std::span<const Value> args, NativeObject::Kind kind,
                               std::span<const uint16_t> setters, Set set) {
    auto record = a.gc().template alloc<T>();
    for (size_t i = 0; i < args.size() && i < setters.size(); ++i) {
        auto r = set(a, record, setters[i], args[i]);
        PENNON_TRY_VOID(r);
    }
    this_obj.set_native(a.gc(), NativeObject::with_handle(kind, record.erase()));
    return Value::object(this_obj);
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

#define AVM1_FILTER_TABLE(ns)                                                                                   \
    namespace ns {                                                                                              \
    Result<Value> method(Activation& activation, Object this_obj, std::span<const Value> args, uint16_t index); \
    }
AVM1_FILTER_TABLE(drop_shadow_filter)
AVM1_FILTER_TABLE(blur_filter)
AVM1_FILTER_TABLE(glow_filter)
AVM1_FILTER_TABLE(bevel_filter)
AVM1_FILTER_TABLE(gradient_filter)
AVM1_FILTER_TABLE(convolution_filter)
AVM1_FILTER_TABLE(color_matrix_filter)
AVM1_FILTER_TABLE(displacement_map_filter)
#undef AVM1_FILTER_TABLE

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

struct ClassTables;
namespace filters {
// Class bodies of the nine classes (constructors through their dispatchers).
std::optional<FunctionData> class_body(std::string_view name);
// The prototypes' accessors and BitmapFilter's clone.
void fill(const ClassTables& tables);
}  // namespace filters

// The prototype at flash.<package>.<name>.prototype of the environment for
// `swf_version`, each step a plain own read; none when a step is missing.
std::optional<Object> package_prototype(Activation& activation, uint8_t swf_version, const char* package,
                                        const char* name);

}  // namespace pennon_core::avm1::globals
