#pragma once
// What the flash.display class files share between the machine's values and
// the display API rules: their errors raised as AS3 errors, rectangles and
// points built and read through their classes' slots, strings both ways.
#include <optional>
#include <span>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/avm2/flash/display/logic/units.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

namespace api = pennon_core::avm2::flash::display;
using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;

// The rule's error as the AS3 error it names.
avm2::Error raise(Context& cx, const api::ApiError& e);
template <class T>
Result<Value> fail_with(Context& cx, const api::ApiResult<T>& r) {
    return avm2::fail(raise(cx, r.error()));
}

// The receiver's display object; none for any other receiver.
std::optional<DisplayObject> receiver(Value self);
// A display object argument; none for null.
std::optional<DisplayObject> object_arg(const ParametersExt& p, std::size_t i);
// The script object of a display object, null when it has none.
Value script_value(const std::optional<DisplayObject>& d);

// new Rectangle(x, y, width, height) from twips; new Point(x, y) from pixels.
Result<Value> new_rectangle(Context& cx, const api::Rect& r);
Result<Value> new_point(Context& cx, double x, double y);
// The first slots of a Rectangle or Point, read as numbers.
api::PixelRect object_to_pixel_rect(avm2::Object o);
api::PixelPoint object_to_pixel_point(avm2::Object o);
// A new Array of the values.
Result<Value> new_array(Context& cx, std::span<const Value> items);
// Any class by its system entry, constructed with the arguments.
Result<Value> construct_system(Context& cx, avm2::SystemClass cls, std::span<const Value> args);

Value string_value(Context& cx, pennon_wstr::WStr s);
Value string_value(Context& cx, std::string_view utf8);
pennon_wstr::WString wstring(avm2::AvmString s);

// The SWF version of the movie whose code is running (the root movie's
// when the running code has none).
std::uint8_t calling_swf_version(Context& cx);
// The movie whose code is running: the movie of the calling code's domain,
// else the root movie; and its URL.
const pennon_common::tag_utils::SwfMovieData* calling_movie(Context& cx);
std::string calling_movie_url(Context& cx);

}  // namespace pennon_avm2_flash
