// flash.display.DisplayObjectContainer.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/container_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

// Gives ActionScript the members of a display object container. The functions unwrap the script
// receiver and arguments into display objects and plain values, hand them to the rules in `api`,
// and turn the outcome into a script value or a raised error. A receiver without a display object
// is settled here before any rule is asked, either with a neutral answer or with an error about
// the child or point argument. The definitions at the end bind the functions to their declared
// ActionScript names.
constexpr const char* kClass = "flash.display.DisplayObjectContainer";

// Errors raised, else the child's script object (null without one).
Result<Value> child_result(Context& cx, const api::ApiResult<api::MaybeObject>& r) {
    // Success can still hold no object, so there are two outcomes to keep apart: an error is
    // raised, while an empty success becomes null.
    if (!r) return fail_with(cx, r);
    return script_value(*r);
}

// For rules that answer nothing: success becomes undefined, which is what a void method returns in
// ActionScript.
Result<Value> void_result(Context& cx, const api::ApiResult<void>& r) {
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_num_children(Context&, Value self, Args) {
    auto d = receiver(self);
    // `d` is tested first because an empty optional must not be dereferenced; such a receiver
    // counts 0 children.
    return Value::integer(d ? api::num_children(*d) : 0);
}

Result<Value> get_mouse_children(Context&, Value self, Args) {
    auto d = receiver(self);
    // The short circuit keeps the rule from being called without a display object, which reads as
    // false.
    return Value::boolean(d && api::mouse_children(*d));
}

Result<Value> set_mouse_children(Context& cx, Value self, Args args) {
    // Without a display object the assignment is dropped silently and the argument is not read.
    if (auto d = receiver(self)) api::set_mouse_children(update_context(cx), *d, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

Result<Value> get_tab_children(Context& cx, Value self, Args) {
    auto d = receiver(self);
    // This rule needs the update context and may have no answer; no answer and no receiver both
    // read as false.
    return Value::boolean(d && api::tab_children(update_context(cx), *d).value_or(false));
}

Result<Value> set_tab_children(Context& cx, Value self, Args args) {
    if (auto d = receiver(self)) api::set_tab_children(update_context(cx), *d, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

Result<Value> add_child(Context& cx, Value self, Args args) {
    ParametersExt p(args);
    auto child = object_arg(p, 0);
    auto d = receiver(self);
    // With nothing to add to, a present child is answered with null and a missing one raises 2007.
    // An object that is not a display object counts as missing too, because object_arg gives none
    // for it as well as for null.
    if (!d)
        return child ? Value::null() : fail_with(cx, api::ApiResult<void>(std::unexpected(api::error_2007("child"))));
    return child_result(cx, api::add_child(update_context(cx), *d, child));
}

Result<Value> add_child_at(Context& cx, Value self, Args args) {
    ParametersExt p(args);
    auto child = object_arg(p, 0);
    auto d = receiver(self);
    if (!d)
        return child ? Value::null() : fail_with(cx, api::ApiResult<void>(std::unexpected(api::error_2007("child"))));
    // The index goes on as a plain int32 with no range check here, so an error about it has to
    // come from the rule. It is not read when there is no receiver.
    return child_result(cx, api::add_child_at(update_context(cx), *d, child, p.get_i32(1)));
}

Result<Value> contains(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    // `ApiResult<bool>(false)` is a success holding false, not a failure, so a receiver without a
    // display object contains nothing and raises nothing.
    auto r = d ? api::contains(*d, object_arg(ParametersExt(args), 0)) : api::ApiResult<bool>(false);
    if (!r) return fail_with(cx, r);
    return Value::boolean(*r);
}

Result<Value> get_child_at(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::null();
    return child_result(cx, api::get_child_at(*d, ParametersExt(args).get_i32(0)));
}

Result<Value> get_child_by_name(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::null();
    // This rule has no error to report: when it finds no child its empty answer becomes null.
    return script_value(api::get_child_by_name(*d, ParametersExt(args).get_string(cx, 0).as_wstr()));
}

Result<Value> get_child_index(Context& cx, Value self, Args args) {
    auto child = object_arg(ParametersExt(args), 0);
    auto d = receiver(self);
    // A receiver without a display object has no children, so a present child raises 2025 (not a
    // child of the caller) and a missing one raises 2007. Either way the error takes the same path
    // as one raised by the rule.
    auto r = d ? api::get_child_index(*d, child)
               : api::ApiResult<std::int32_t>(std::unexpected(child ? api::error_2025() : api::error_2007("child")));
    if (!r) return fail_with(cx, r);
    return Value::integer(*r);
}

Result<Value> remove_child(Context& cx, Value self, Args args) {
    auto child = object_arg(ParametersExt(args), 0);
    auto d = receiver(self);
    // Same choice as in get_child_index: 2025 for a present child, 2007 for a missing one. Unlike
    // add_child, there is no null answer on this path.
    if (!d)
        return fail_with(cx,
                         api::ApiResult<void>(std::unexpected(child ? api::error_2025() : api::error_2007("child"))));
    auto r = api::remove_child(update_context(cx), *d, child);
    if (!r) return fail_with(cx, r);
    return script_value(*r);
}

Result<Value> remove_child_at(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    // Removal by index answers null here, where removal by object raises an error.
    if (!d) return Value::null();
    return child_result(cx, api::remove_child_at(update_context(cx), *d, ParametersExt(args).get_i32(0)));
}

Result<Value> remove_children(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    ParametersExt p(args);
    // The begin and end index are passed on in that order, unchecked here; the rule decides which
    // ranges are errors.
    return void_result(cx, api::remove_children(update_context(cx), *d, p.get_i32(0), p.get_i32(1)));
}

Result<Value> set_child_index(Context& cx, Value self, Args args) {
    ParametersExt p(args);
    auto child = object_arg(p, 0);
    auto d = receiver(self);
    // The child is judged before the index is read, so without a receiver the error depends on the
    // child alone.
    if (!d)
        return fail_with(cx,
                         api::ApiResult<void>(std::unexpected(child ? api::error_2025() : api::error_2007("child"))));
    return void_result(cx, api::set_child_index(update_context(cx), *d, child, p.get_i32(1)));
}

Result<Value> swap_children(Context& cx, Value self, Args args) {
    ParametersExt p(args);
    auto d = receiver(self);
    // Returns before either child is read, so null children raise nothing without a receiver.
    if (!d) return Value::undefined();
    return void_result(cx, api::swap_children(update_context(cx), *d, object_arg(p, 0), object_arg(p, 1)));
}

Result<Value> swap_children_at(Context& cx, Value self, Args args) {
    ParametersExt p(args);
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // Both positions are passed on as given, and a refusal by the rule is raised through
    // void_result.
    return void_result(cx, api::swap_children_at(update_context(cx), *d, p.get_i32(0), p.get_i32(1)));
}

Result<Value> stop_all_movie_clips(Context& cx, Value self, Args) {
    if (auto d = receiver(self)) api::stop_all_movie_clips(update_context(cx), *d);
    return Value::undefined();
}

Result<Value> get_objects_under_point(Context& cx, Value self, Args args) {
    auto& ctx = update_context(cx);
    // Recorded before the receiver and point are examined, so calls that end in an error are noted
    // too.
    ctx.stubs.encounter(pennon_core::Stub::avm2_method(kClass, "getObjectsUnderPoint", "proper hit-test behavior"));
    // A null point is accepted at this step, because what it leads to depends on the receiver.
    auto point = ParametersExt(args).try_get_object(0);
    auto d = receiver(self);
    std::vector<Value> found;
    if (d) {
        // A null point reaches the rule as none; otherwise its first two slots are read as pixel
        // coordinates.
        auto r = api::objects_under_point(ctx, *d, point ? std::optional(object_to_pixel_point(*point)) : std::nullopt);
        if (!r) return fail_with(cx, r);
        // Objects without script objects are walked through but not listed.
        for (const auto& o : *r)
            if (auto s = script_object_of(o)) found.push_back(Value::object(*s));
    } else if (!point) {
        // Without a receiver the null point has to be refused here, since no rule runs. A point
        // that is present falls through to the empty array below.
        return fail_with(cx, api::ApiResult<void>(std::unexpected(api::error_2007("point"))));
    }
    // The array holds just the listed objects: three found, one of them without a script object,
    // give a length of 2. Nothing found gives an empty array, not null.
    return new_array(cx, found);
}

Result<Value> are_inaccessible_objects_under_point(Context& cx, Value, Args) {
    // The call is recorded as a stub; receiver and arguments are ignored and the answer is a
    // constant false.
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kClass, "areInaccessibleObjectsUnderPoint"));
    return Value::boolean(false);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The functions above have internal linkage, so other translation units reach them through these
// pointers. A signature change has to keep matching NativeMethod.
const NativeMethod flash_display_DisplayObjectContainer::get_numChildren = &get_num_children;
const NativeMethod flash_display_DisplayObjectContainer::get_mouseChildren = &get_mouse_children;
const NativeMethod flash_display_DisplayObjectContainer::set_mouseChildren = &set_mouse_children;
const NativeMethod flash_display_DisplayObjectContainer::get_tabChildren = &get_tab_children;
const NativeMethod flash_display_DisplayObjectContainer::set_tabChildren = &set_tab_children;
const NativeMethod flash_display_DisplayObjectContainer::addChild = &add_child;
const NativeMethod flash_display_DisplayObjectContainer::addChildAt = &add_child_at;
// The qualification is required: inside this initializer a plain `contains` would find the class
// member being defined, not the function. The other members differ in spelling from their
// functions.
const NativeMethod flash_display_DisplayObjectContainer::contains = &pennon_avm2_flash::contains;
const NativeMethod flash_display_DisplayObjectContainer::getChildAt = &get_child_at;
const NativeMethod flash_display_DisplayObjectContainer::getChildByName = &get_child_by_name;
const NativeMethod flash_display_DisplayObjectContainer::getChildIndex = &get_child_index;
const NativeMethod flash_display_DisplayObjectContainer::removeChild = &remove_child;
const NativeMethod flash_display_DisplayObjectContainer::removeChildAt = &remove_child_at;
const NativeMethod flash_display_DisplayObjectContainer::removeChildren = &remove_children;
const NativeMethod flash_display_DisplayObjectContainer::setChildIndex = &set_child_index;
const NativeMethod flash_display_DisplayObjectContainer::swapChildren = &swap_children;
const NativeMethod flash_display_DisplayObjectContainer::swapChildrenAt = &swap_children_at;
const NativeMethod flash_display_DisplayObjectContainer::stopAllMovieClips = &stop_all_movie_clips;
const NativeMethod flash_display_DisplayObjectContainer::getObjectsUnderPoint = &get_objects_under_point;
const NativeMethod flash_display_DisplayObjectContainer::areInaccessibleObjectsUnderPoint =
    &are_inaccessible_objects_under_point;
}  // namespace pennon_core::avm2::natives
