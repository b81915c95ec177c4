// flash.ui.Mouse: the pointer's visibility and the cursor scripts choose,
// which the player shows instead of the one the hovered object asks for.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/backend/ui.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;
using pennon_core::MouseCursor;

// The position in this table is the value kept in cursor_choice, and kCursorKinds must keep the
// same order and length. The loop in set_cursor counts to 4 by hand, so a new name has to be added
// in all three places.
constexpr std::string_view kCursorNames[] = {"arrow", "button", "ibeam", "hand"};
// The host's kinds behind them: a button shows the hand.
constexpr MouseCursor kCursorKinds[] = {MouseCursor::Arrow, MouseCursor::Hand, MouseCursor::IBeam, MouseCursor::Hand};

avm2::Error cursor_refused() {
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {pennon_wstr::WStr::from_latin1("cursor")});
}

// The choice goes to the pointer state; a fixed cursor is shown at once.
void choose(Context& cx, std::int8_t choice) {
    // The machine keeps the index, the pointer state the host's kind. Both are written here so
    // that they can't disagree: "button" is 1 here and Hand there, and get_cursor can still answer
    // "button".
    player_machine(cx).cursor_choice = choice;
    UpdateContext& ctx = update_context(cx);
    auto& ms = pennon_display::mouse_state(ctx);
    if (choice < 0) {
        // Going back to automatic only drops the choice. The shown cursor stays as it is and the
        // host isn't called here.
        ms.cursor_choice.reset();
        return;
    }
    const MouseCursor kind = kCursorKinds[choice];
    ms.cursor_choice = kind;
    // The host is called only on a real change. Going from "button" to "hand" moves the index from
    // 1 to 3, but both show Hand, so no call is made.
    if (ms.shown_cursor != kind) {
        ms.shown_cursor = kind;
        ctx.ui.set_mouse_cursor(kind);
    }
}

Result<Value> hide(Context& cx, Value, Args) {
    update_context(cx).ui.set_mouse_visible(false);
    return Value::undefined();
}

Result<Value> show(Context& cx, Value, Args) {
    update_context(cx).ui.set_mouse_visible(true);
    return Value::undefined();
}

Result<Value> get_cursor(Context& cx, Value, Args) {
    const PlayerMachine& pm = player_machine(cx);
    // The custom name has to be asked first: while one is set cursor_choice is -1, which would
    // read as "auto".
    if (pm.custom_cursor_name) return string_value(cx, *pm.custom_cursor_name);
    if (pm.cursor_choice < 0) return string_value(cx, "auto");
    return string_value(cx, kCursorNames[pm.cursor_choice]);
}

Result<Value> set_cursor(Context& cx, Value, Args args) {
    auto name = PENNON_TRY(ParametersExt(args).get_non_null_string(0, "cursor"));
    const std::string text = utf8(name);
    PlayerMachine& pm = player_machine(cx);
    // "auto" is tested before the registered names, so registering a cursor under that name
    // doesn't change what it means.
    if (text == "auto") {
        pm.custom_cursor_name.reset();
        choose(cx, -1);
        return Value::undefined();
    }
    // Registered names come before the built-in ones: a script that has registered "hand" gets the
    // custom path here, not index 3.
    if (pm.registered_cursor_names.contains(text)) {
        update_context(cx).stubs.encounter(
            pennon_core::Stub::avm2_method("flash.ui.Mouse", "cursor", "with custom cursor"));
        pm.custom_cursor_name = text;
        choose(cx, -1);
        return Value::undefined();
    }
    for (std::int8_t i = 0; i < 4; ++i) {
        if (text != kCursorNames[i]) continue;
        // A custom name left in place would hide the new choice from get_cursor.
        pm.custom_cursor_name.reset();
        choose(cx, i);
        return Value::undefined();
    }
    // An unknown name raises the error with the earlier cursor still in force, since nothing has
    // been written by then.
    return avm2::fail(cursor_refused());
}

// The cursor's pictures are not kept: a registered name shows the cursor the
// hovered object asks for.
Result<Value> register_cursor(Context& cx, Value, Args args) {
    // The stub is recorded before the argument is checked, so a call that fails on its name is
    // counted too.
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_method("flash.ui.Mouse", "registerCursor", std::nullopt));
    auto name = PENNON_TRY(ParametersExt(args).get_non_null_string(0, "name"));
    player_machine(cx).registered_cursor_names.insert(utf8(name));
    return Value::undefined();
}

Result<Value> unregister_cursor(Context& cx, Value, Args args) {
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_method("flash.ui.Mouse", "unregisterCursor", std::nullopt));
    auto name = PENNON_TRY(ParametersExt(args).get_non_null_string(0, "name"));
    PlayerMachine& pm = player_machine(cx);
    const std::string text = utf8(name);
    pm.registered_cursor_names.erase(text);
    // An unset custom name equals no text, so only the cursor in use is dropped. The choice is
    // already -1 then, and get_cursor goes back to "auto".
    if (pm.custom_cursor_name == text) pm.custom_cursor_name.reset();
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The function is named with its namespace because a bare hide would be looked up in
// flash_ui_Mouse first and find the very member being defined.
const NativeMethod flash_ui_Mouse::hide = &pennon_avm2_flash::hide;
const NativeMethod flash_ui_Mouse::show = &pennon_avm2_flash::show;
const NativeMethod flash_ui_Mouse::get_cursor = &pennon_avm2_flash::get_cursor;
const NativeMethod flash_ui_Mouse::set_cursor = &pennon_avm2_flash::set_cursor;
const NativeMethod flash_ui_Mouse::registerCursor = &register_cursor;
const NativeMethod flash_ui_Mouse::unregisterCursor = &unregister_cursor;
}  // namespace pennon_core::avm2::natives
