// The script seam's context-menu calls: a movie's ContextMenu read by its
// stored fields (no getter runs) and its events sent.
#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/script_values.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_avm2_flash {
namespace {

// Slots in declaration order, EventDispatcher's two first.
constexpr std::uint32_t kMenuCustomItemsSlot = 2, kMenuBuiltInItemsSlot = 3;
// The object that holds the built-in items is no dispatcher, so its slots count from 0. All these
// numbers follow the order of the fields in the ActionScript classes and must change with it.
constexpr std::uint32_t kBuiltInPrintSlot = 0, kBuiltInQualitySlot = 1, kBuiltInZoomSlot = 2;
// A ContextMenuItem is a dispatcher too, so its own fields begin at 2.
constexpr std::uint32_t kItemEnabledSlot = 2, kItemCaptionSlot = 7, kItemSeparatorSlot = 8, kItemVisibleSlot = 9;

// An index past the end reads as undefined, which the callers' type checks then turn away.
avm2::Value menu_slot_value(avm2::Object o, std::uint32_t i) {
    return i < o.ptr->slots.size() ? o.ptr->slots[i] : avm2::Value::undefined();
}
// True only for a slot that holds a Boolean equal to b. An undefined slot matches neither true nor
// false, so the caller picks the default by what it asks: "not false" defaults to on, "is true" to
// off.
bool menu_slot_is(avm2::Object o, std::uint32_t i, bool b) {
    const avm2::Value v = menu_slot_value(o, i);
    return v.kind() == avm2::Value::Kind::Bool && v.as_bool() == b;
}

// Makes the event and sends it to one object. If that fails, no listener runs and the caller
// carries on, since nothing is returned.
void send_context_menu_event(PlayerMachine& pm, avm2::Object to, std::string_view type, avm2::Value owner) {
    const avm2::Class c = builtin_class(pm.cx(), "flash.events.ContextMenuEvent");
    auto co = c ? avm2::class_object_of(pm.machine(), c) : avm2::fail(avm2::Error::host("missing class"));
    if (!co) return;
    // In the constructor's order: type, bubbles, cancelable, mouse target, menu owner. The owner
    // serves as both of the last two.
    const avm2::Value args[] = {string_value(pm.cx(), type), avm2::Value::boolean(false), avm2::Value::boolean(false),
                                owner, owner};
    auto event = pennon_core::stack_guard::lowered([&] { return avm2::construct_class(pm.machine(), *co, args); });
    if (!event || !event->is_object()) {
        PENNON_ERROR("pennon_core::avm2", "Could not make a ContextMenuEvent: {}",
                     event ? "no object" : avm2::describe_error(pm.machine(), event.error()));
        return;
    }
    avm2::dispatch_event(pm.machine(), to, event->as_object(), false);
}

// A missing owner reaches the script as null, not undefined.
avm2::Value owner_value(pennon_gc::GcErased owner) {
    return owner ? avm2::Value::object(object_from_erased(owner)) : avm2::Value::null();
}

}  // namespace

// Returns false, with out untouched, when there is no machine, no menu or the object is not a
// ContextMenu. A menu without custom items still returns true, with the built-in flags filled in.
bool PlayerAvm2Side::open_context_menu(pennon_core::UpdateContext& ctx, pennon_gc::GcErased menu,
                                       pennon_gc::GcErased owner, pennon_core::ScriptContextMenu& out) {
    if (!machine_ || !menu) return false;
    PlayerMachine::Entered entered(*machine_, ctx);
    avm2::Context& cx = machine_->cx();
    const avm2::Object m = object_from_erased(menu);
    if (!avm2::is_of_type(m, builtin_class(cx, "flash.ui.ContextMenu"))) return false;
    send_context_menu_event(*machine_, m, "menuSelect", owner_value(owner));
    // The listener may have changed the menu: read it after.
    const avm2::Value builtins = menu_slot_value(m, kMenuBuiltInItemsSlot);
    if (builtins.is_object()) {
        const avm2::Object b = builtins.as_object();
        // An entry is dropped only if its slot holds false. With print undefined and zoom false,
        // out.print becomes true and out.zoom false.
        out.print = !menu_slot_is(b, kBuiltInPrintSlot, false);
        out.quality = !menu_slot_is(b, kBuiltInQualitySlot, false);
        out.zoom = !menu_slot_is(b, kBuiltInZoomSlot, false);
    }
    const avm2::Value customs = menu_slot_value(m, kMenuCustomItemsSlot);
    if (!customs.is_object() || customs.as_object().kind != avm2::ObjectKind::ArrayObject) return true;
    const avm2::Class item_class = builtin_class(cx, "flash.ui.ContextMenuItem");
    const avm2::Object array = customs.as_object();
    // The array is borrowed anew for each read and for no longer than the statement, so no borrow
    // is held while an item is converted.
    const std::uint64_t n = avm2::array_data(array).array.borrow()->length();
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto element = avm2::array_data(array).array.borrow()->get(i);
        // Script can put anything in the array, so holes, primitives and objects of other classes
        // are skipped.
        if (!element || !element->is_object() || !avm2::is_of_type(element->as_object(), item_class)) continue;
        const avm2::Object item = element->as_object();
        const avm2::Value caption = menu_slot_value(item, kItemCaptionSlot);
        // An item needs a string caption and a visible slot that holds true. A null caption leaves
        // it out.
        if (!caption.is_string() || !menu_slot_is(item, kItemVisibleSlot, true)) continue;
        pennon_core::ScriptContextMenu::Item added;
        const pennon_core::ScriptValue text = to_script_value(caption);
        if (const auto* t = std::get_if<std::string>(&text)) added.caption = *t;
        added.enabled = menu_slot_is(item, kItemEnabledSlot, true);
        added.separator_before = i == 0 || menu_slot_is(item, kItemSeparatorSlot, true);
        // Kept so that the chosen item can be passed to select_context_menu_item, which turns the
        // erased pointer back into an object.
        added.object = item.ptr.erase();
        out.items.push_back(std::move(added));
    }
    return true;
}

// The event goes to the item itself, not to its menu. Without a machine or an item nothing
// happens.
void PlayerAvm2Side::select_context_menu_item(pennon_core::UpdateContext& ctx, pennon_gc::GcErased item,
                                              pennon_gc::GcErased owner) {
    if (!machine_ || !item) return;
    PlayerMachine::Entered entered(*machine_, ctx);
    send_context_menu_event(*machine_, object_from_erased(item), "menuItemSelect", owner_value(owner));
}

}  // namespace pennon_avm2_flash
