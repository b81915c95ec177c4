/*
 * Carries values between the virtual machine and the display rules. Inward, receivers and
 * arguments are unwrapped to display objects and geometry slots to doubles; outward, rule errors
 * become ActionScript errors, and results become new script objects, arrays and strings. Objects
 * and arrays are built through construct_system, so a failing constructor comes back in the Result
 * and callers must check it before using the value.
 */
#include "core/avm2/flash/display/glue.hpp"

#include "core/avm2/array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {

using avm2::ErrorClass;
using avm2::SystemClass;

namespace {

// Values that are not numeric read as NaN instead of being converted.
double number_of(Value v) { return v.is_numeric() ? v.numeric() : std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

avm2::Error raise(Context& cx, const api::ApiError& e) {
    std::vector<pennon_wstr::WStr> args;
    for (const auto& a : e.args) args.push_back(a.as_wstr());
    switch (e.cls) {
        case api::ApiErrorClass::Error: return avm2::Error::make(ErrorClass::Error, e.code, args);
        case api::ApiErrorClass::ArgumentError: return avm2::Error::make(ErrorClass::ArgumentError, e.code, args);
        case api::ApiErrorClass::RangeError: return avm2::Error::make(ErrorClass::RangeError, e.code, args);
        case api::ApiErrorClass::TypeError: return avm2::Error::make(ErrorClass::TypeError, e.code, args);
        case api::ApiErrorClass::IllegalOperationError: {
            // A class of the flash.errors package: made as an object.
            const Value made_args[] = {string_value(cx, e.message().as_wstr()),
                                       Value::integer(static_cast<int32_t>(e.code))};
            // Arguments follow the constructor's order, message then id. Construction can itself
            // fail, and then that failure is the error reported in place of the rule's.
            auto made = construct_system(cx, SystemClass::flash_errors_IllegalOperationError, made_args);
            if (!made) return std::move(made.error());
            return avm2::Error::from_error_object(*made);
        }
    }
    // Reached only when `cls` matches none of the cases; the code and arguments are kept under the
    // plain Error class.
    return avm2::Error::make(ErrorClass::Error, e.code, args);
}

std::optional<DisplayObject> receiver(Value self) { return display_object_of(self); }

std::optional<DisplayObject> object_arg(const ParametersExt& p, std::size_t i) {
    auto o = p.try_get_object(i);
    if (!o) return std::nullopt;
    // An object that is not a display object gives none as well, so callers cannot tell it from
    // null.
    return display_object_of(*o);
}

Value script_value(const std::optional<DisplayObject>& d) {
    if (!d) return Value::null();
    // Null has two causes here: no display object at all, or one that has no script object.
    auto o = script_object_of(*d);
    return o ? Value::object(*o) : Value::null();
}

Result<Value> construct_system(Context& cx, SystemClass cls, std::span<const Value> args) {
    return avm2::construct_class(*cx.machine, avm2::ClassObject{cx.system_classes.get(cls)}, args);
}

Result<Value> new_rectangle(Context& cx, const api::Rect& r) {
    const auto p = api::rect_to_script(r);
    // The order must match the Rectangle constructor's parameters: x, y, width, height.
    const Value args[] = {Value::number(p.x), Value::number(p.y), Value::number(p.width), Value::number(p.height)};
    return construct_system(cx, SystemClass::flash_geom_Rectangle, args);
}

Result<Value> new_point(Context& cx, double x, double y) {
    const Value args[] = {Value::number(x), Value::number(y)};
    return construct_system(cx, SystemClass::flash_geom_Point, args);
}

api::PixelRect object_to_pixel_rect(avm2::Object o) {
    const auto& s = o.ptr->slots;
    // A slot that does not exist reads as 0, while one holding a non-number reads as NaN. Slots
    // are taken by position, so the result depends on the class declaring its four coordinates
    // first.
    auto at = [&](std::size_t i) { return i < s.size() ? number_of(s[i]) : 0.0; };
    return api::PixelRect{at(0), at(1), at(2), at(3)};
}

api::PixelPoint object_to_pixel_point(avm2::Object o) {
    const auto& s = o.ptr->slots;
    // Same reading as for rectangles: a lone slot holding 10 gives (10, 0).
    auto at = [&](std::size_t i) { return i < s.size() ? number_of(s[i]) : 0.0; };
    return api::PixelPoint{at(0), at(1)};
}

Result<Value> new_array(Context& cx, std::span<const Value> items) {
    auto made = construct_system(cx, SystemClass::Array, {});
    // The array is made empty and then filled from index 0, so an empty span yields an empty
    // array. A failed element write ends the call with its error, and no partly filled array is
    // returned.
    if (!made) return made;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PENNON_TRY_VOID(avm2::array_set_index_property(cx.mc(), made->as_object(), static_cast<uint32_t>(i), items[i]));
    }
    return made;
}

Value string_value(Context& cx, pennon_wstr::WStr s) { return Value::string(avm2::AvmString::make(cx.mc(), s)); }

// Takes UTF-8 bytes, where the overload above takes a WStr.
Value string_value(Context& cx, std::string_view utf8) {
    return Value::string(avm2::AvmString::new_utf8(cx.mc(), utf8));
}

pennon_wstr::WString wstring(avm2::AvmString s) { return pennon_wstr::WString::from_wstr(s.as_wstr()); }

std::uint8_t calling_swf_version(Context& cx) {
    auto& ctx = update_context(cx);
    return ctx.root.root_movie.gc() ? ctx.root.root_movie->version() : cx.swf_version;
}

const pennon_common::tag_utils::SwfMovieData* calling_movie(Context& cx) {
    // The calling code's domain is asked first; the root movie stands in when that domain has no
    // movie. The result is a borrowed pointer, null when there is neither, so callers must test
    // it.
    if (const auto movie = player_machine(cx).movie_of_domain(avm2::calling_domain(cx))) return movie->get();
    const auto& root = update_context(cx).root.root_movie;
    return root.gc() ? &*root : nullptr;
}

std::string calling_movie_url(Context& cx) {
    const auto* movie = calling_movie(cx);
    // Returns a copy of the URL, or an empty string when no movie is found.
    return movie ? movie->url : std::string();
}

}  // namespace pennon_avm2_flash
