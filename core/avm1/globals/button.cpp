// Button: the script face of AVM1 buttons, with the cache, filter, blend,
// nine-slice and tab-index properties clips have, acting on the button.
#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/ops.hpp"

namespace pennon_core::avm1::globals::button {

namespace {

namespace dops = pennon_display;
// Log target of the messages from this file.
constexpr std::string_view kButtonTarget = "pennon_core::avm1::globals::button";

// By the mode's SWF number (0 and 1 are both normal).
constexpr const char* kButtonBlendNames[] = {"normal",  "normal", "layer",      "multiply", "screen",
                                             "lighten", "darken", "difference", "add",      "subtract",
                                             "invert",  "alpha",  "erase",      "overlay",  "hardlight"};

// Guard shared by the accessors below: a null object, or one whose payload is not a button, gives
// nothing, and the accessor then returns Value() without effect. This matters because scripts can
// call the functions on any object.
std::optional<DisplayObject> button_of(Object self) {
    if (!self || self.native().kind != NativeObject::Kind::Button) return std::nullopt;
    return display_of(self);
}

// An index that is not set reads as Value(), which keeps it distinct from an index of 0.
Result<Value> btn_get_tab_index(Activation&, Object self, std::span<const Value>) {
    const auto b = button_of(self);
    if (!b) return Value();
    const auto& ib = *b->as<dops::InteractiveObjectBase>();
    if (!ib.tab_index) return Value();
    return Value::number(*ib.tab_index);
}

// Booleans and numbers are converted, so true gives 1. Null and undefined unset the index.
// Anything else, even the string "5", stores INT32_MIN and is not parsed.
Result<Value> btn_set_tab_index(Activation& a, Object self, std::span<const Value> args) {
    const auto b = button_of(self);
    if (!b) return Value();
    const Value v = arg(args, 0);
    std::optional<int32_t> index;
    if (v.is_bool() || v.is_number()) index = f64_to_i32(PENNON_TRY(v.coerce_to_f64(a)));
    else if (!v.is_nullish()) index = INT32_MIN;
    // Runs after the conversion, so -1 means unset just as undefined does.
    if (index == -1) index.reset();
    const_cast<dops::InteractiveObjectBase&>(*b->as<dops::InteractiveObjectBase>()).tab_index = index;
    return Value();
}

// Reports whether a cache exists at the moment, not the flag the setter wrote, so the two can
// differ.
Result<Value> btn_get_cache_as_bitmap(Activation&, Object self, std::span<const Value>) {
    const auto b = button_of(self);
    if (!b) return Value();
    return Value::boolean(static_cast<bool>(b->base().bitmap_cache));
}

Result<Value> btn_set_cache_as_bitmap(Activation& a, Object self, std::span<const Value> args) {
    const auto b = button_of(self);
    if (!b) return Value();
    // The flag is written before the recheck, so that the recheck sees the new setting.
    b->base_mut().set(dops::flag::CACHE_AS_BITMAP, arg(args, 0).as_bool(a.swf_version()));
    dops::recheck_cache_as_bitmap(*b);
    return Value();
}

Result<Value> btn_get_filters(Activation& a, Object self, std::span<const Value>) {
    if (!button_of(self)) return Value();
    return bitmap_filter::display_filters(a, self);
}

// A missing argument leaves the filters alone, while an explicit undefined clears them in
// set_display_filters.
Result<Value> btn_set_filters(Activation& a, Object self, std::span<const Value> args) {
    if (!button_of(self) || args.empty()) return Value();
    PENNON_TRY_VOID(bitmap_filter::set_display_filters(a, self, args[0]));
    return Value();
}

Result<Value> btn_get_blend_mode(Activation& a, Object self, std::span<const Value>) {
    const auto b = button_of(self);
    if (!b) return Value();
    const uint8_t m = b->base().blend_mode;
    // The stored mode is the SWF number less one, so it is raised by one to index the names: 2
    // gives entry 3, "multiply". The last valid value is 13, "hardlight"; larger ones fall back to
    // "normal" and never index past the table.
    return Value::string(AvmString::new_ascii_static(a.gc(), kButtonBlendNames[m < 14 ? m + 1 : 0]));
}

Result<Value> btn_set_blend_mode(Activation&, Object self, std::span<const Value> args) {
    const auto b = button_of(self);
    if (!b) return Value();
    const Value v = arg(args, 0);
    const auto mode = v.as_blend_mode();
    // An unknown mode is logged and the current one stays; the script sees no error.
    if (!mode) {
        PENNON_ERROR(kButtonTarget, "Unknown blend mode {}", v.debug());
        return Value();
    }
    // The object keeps the renderer's numbering: the SWF number less one (Layer is 1).
    const auto swf_number = static_cast<uint8_t>(*mode);
    // Both 0 and 1 map to 0, which also stops 0 - 1 from wrapping to 255.
    const auto m = static_cast<uint8_t>(swf_number <= 1 ? 0 : swf_number - 1);
    // Setting the mode it already has keeps the cached bitmap valid.
    if (b->base().blend_mode != m) {
        b->base_mut().blend_mode = m;
        dops::invalidate_cached_bitmap(*b);
    }
    return Value();
}

// Negative zero compares equal to zero, so the test returns plain 0.0 for both and a script never
// sees -0.
double btn_pixels(int32_t twips) {
    const double px = swf::Twips{twips}.to_pixels();
    return px == 0 ? 0.0 : px;
}

Result<Value> btn_get_scale9_grid(Activation& a, Object self, std::span<const Value>) {
    const auto b = button_of(self);
    if (!b) return Value();
    stub_method(a, "Button", "scale9Grid");
    const auto* rare = b->base().rare_or_null();
    if (!rare || !dops::is_valid(rare->scaling_grid)) return Value();
    const auto& r = rare->scaling_grid;
    // Subtracts as unsigned, because signed overflow is undefined; extreme edges wrap instead.
    // With 20 twips to a pixel, edges 200 and 1200 give x 10 and width 1000 twips, or 50.
    const auto span_of = [](int32_t lo, int32_t hi) {
        return static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
    };
    const Value parts[] = {Value::number(btn_pixels(r.x_min.get())), Value::number(btn_pixels(r.y_min.get())),
                           Value::number(btn_pixels(span_of(r.x_min.get(), r.x_max.get()))),
                           Value::number(btn_pixels(span_of(r.y_min.get(), r.y_max.get())))};
    return new_geom_object(a, "Rectangle", parts);
}

Result<Value> btn_set_scale9_grid(Activation& a, Object self, std::span<const Value> args) {
    const auto b = button_of(self);
    if (!b) return Value();
    stub_method(a, "Button", "scale9Grid");
    const Value v = arg(args, 0);
    // Starts as the invalid rectangle, which stands for no grid, so a value that is not an object
    // removes the grid. An object that yields no rectangle returns early and leaves the old grid.
    std::optional<dops::Rect> grid = dops::invalid_rect();
    if (v.is_object()) {
        grid = PENNON_TRY(movie_clip::object_to_rectangle(a, v.get_object()));
        if (!grid) return Value();
    }
    auto& base = b->base_mut();
    // The rare data is created only for a valid grid. If there is none yet, its absence already
    // reads as no grid in the getter.
    if (base.rare || dops::is_valid(*grid)) base.rare_mut().scaling_grid = *grid;
    return Value();
}

}  // namespace

namespace {

// Shared by the getters of the properties tied to SWF 8. The setter entries of the same name pass
// no attributes of their own.
constexpr uint16_t kSwf8 = attr::READ_ONLY | attr::VERSION_8;

// A property is a getter entry followed by a setter entry with the same name. useHandCursor and
// enabled are plain values on the prototype, with no code here behind them.
constexpr Member kMembers[] = {
    constant_bool("useHandCursor", true, 0),
    constant_bool("enabled", true, 0),
    method("getDepth", get_depth, attr::VERSION_6),
    getter("scale9Grid", btn_get_scale9_grid, kSwf8),
    setter("scale9Grid", btn_set_scale9_grid),
    getter("filters", btn_get_filters, kSwf8),
    setter("filters", btn_set_filters),
    getter("cacheAsBitmap", btn_get_cache_as_bitmap, kSwf8),
    setter("cacheAsBitmap", btn_set_cache_as_bitmap),
    getter("blendMode", btn_get_blend_mode, kSwf8),
    setter("blendMode", btn_set_blend_mode),
    getter("tabIndex", btn_get_tab_index, attr::VERSION_6),
    setter("tabIndex", btn_set_tab_index),
};

}  // namespace

// Names neither a call nor a construct function, only the prototype members.
constexpr ClassBinding binding{.name = "Button", .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::button
