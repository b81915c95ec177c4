// flash.ui.Multitouch: the input mode and the touch-to-mouse switch the
// player's touch path reads.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/system_info.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

// The position is the value kept in touch_input_mode. The getter indexes this table without a
// check, which holds as long as only 0 to 2 are ever stored.
constexpr std::string_view kModes[] = {"none", "gesture", "touchPoint"};

Result<Value> get_input_mode(Context& cx, Value, Args) {
    return string_value(cx, kModes[player_machine(cx).touch_input_mode]);
}

Result<Value> set_input_mode(Context& cx, Value, Args args) {
    const std::string name = utf8(ParametersExt(args).get_string(cx, 0));
    // The match is exact, case included: "touchPoint" stores 2, while "touchpoint" reaches the
    // error below and leaves the mode as it was.
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (name == kModes[i]) {
            player_machine(cx).touch_input_mode = i;
            return Value::undefined();
        }
    }
    return avm2::fail(
        avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {pennon_wstr::WStr::from_latin1("inputMode")}));
}

Result<Value> get_map_touch_to_mouse(Context& cx, Value, Args) {
    return Value::boolean(player_machine(cx).touch_to_mouse);
}

Result<Value> set_map_touch_to_mouse(Context& cx, Value, Args args) {
    // Only the flag changes here; no event is sent and no touch in progress is looked at.
    player_machine(cx).touch_to_mouse = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// The host's count, read as unsigned: a negative count is a large Number.
Result<Value> get_max_touch_points(Context& cx, Value, Args) {
    // A count of -1 becomes 4294967295, which doesn't fit a signed 32-bit integer and so goes out
    // as a Number. A count of 10 stays an integer.
    const auto points = static_cast<std::uint32_t>(update_context(cx).system.max_touch_points);
    if (points < 0x80000000u) return Value::integer(static_cast<std::int32_t>(points));
    return Value::number(static_cast<double>(points));
}
Result<Value> get_supports_touch_events(Context& cx, Value, Args) {
    // The test is for non-zero, not for above zero, so that a negative count answers true here and
    // agrees with the large number get_max_touch_points gives for it.
    return Value::boolean(update_context(cx).system.max_touch_points != 0);
}
// The answer is fixed and doesn't depend on the mode: a script can still set inputMode to
// "gesture" and read it back.
Result<Value> get_supports_gesture_events(Context&, Value, Args) { return Value::boolean(false); }

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The two names differ in their spelling, so the bare function name is enough here.
const NativeMethod flash_ui_Multitouch::get_inputMode = &get_input_mode;
const NativeMethod flash_ui_Multitouch::set_inputMode = &set_input_mode;
const NativeMethod flash_ui_Multitouch::get_mapTouchToMouse = &get_map_touch_to_mouse;
const NativeMethod flash_ui_Multitouch::set_mapTouchToMouse = &set_map_touch_to_mouse;
const NativeMethod flash_ui_Multitouch::get_maxTouchPoints = &get_max_touch_points;
const NativeMethod flash_ui_Multitouch::get_supportsTouchEvents = &get_supports_touch_events;
const NativeMethod flash_ui_Multitouch::get_supportsGestureEvents = &get_supports_gesture_events;
}  // namespace pennon_core::avm2::natives
