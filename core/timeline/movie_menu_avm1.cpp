/*
 * Builds the context menu of an ActionScript 1/2 movie from its script objects, and later runs the
 * item the user chose. The build takes the nearest `menu` object on the way up from the picked
 * object and calls its onSelect before reading switches and items, so what that handler changes is
 * what gets shown. The objects a later choice needs stay in ctx.root.context_menu_objects: the
 * owner, then an item and its handler for each entry. That layout needs the list to be empty when
 * the build starts, as nothing here clears it.
 */
#include "core/timeline/movie_menu_avm1.hpp"

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_timeline {
namespace {

using pennon_core::ScriptValue;
using pennon_gc::GcErased;

std::optional<GcErased> avm1_menu_object(const std::optional<ScriptValue>& v) {
    if (!v) return std::nullopt;
    const auto* o = std::get_if<GcErased>(&*v);
    if (!o || !*o) return std::nullopt;
    return *o;
}

// Compares without script conversion, so a missing value, a number or a string matches neither
// true nor false. Testing against false therefore means "on unless switched off", and testing
// against true means "off unless switched on".
bool avm1_menu_is(const std::optional<ScriptValue>& v, bool b) {
    const bool* x = v ? std::get_if<bool>(&*v) : nullptr;
    return x && *x == b;
}

std::optional<ScriptValue> avm1_menu_read(pennon_core::UpdateContext& ctx, GcErased o, std::string_view name) {
    return ctx.avm1.get_property(ctx, o, name);
}

void avm1_menu_switches(pennon_core::UpdateContext& ctx, GcErased menu_object, pennon_core::MovieMenu& menu) {
    menu.switches = pennon_core::BuiltinItemFlags{};
    auto& s = *menu.switches;
    const auto builtins = avm1_menu_object(avm1_menu_read(ctx, menu_object, "builtInItems"));
    if (!builtins) return;
    s.zoom = !avm1_menu_is(avm1_menu_read(ctx, *builtins, "zoom"), false);
    s.quality = !avm1_menu_is(avm1_menu_read(ctx, *builtins, "quality"), false);
    s.print = !avm1_menu_is(avm1_menu_read(ctx, *builtins, "print"), false);
    // Read for their getters only: these items stay off.
    for (const char* name : {"play", "loop", "rewind", "forward_back"}) (void)avm1_menu_read(ctx, *builtins, name);
}

void avm1_menu_items(pennon_core::UpdateContext& ctx, GcErased menu_object, pennon_core::MovieMenu& menu) {
    const auto items = avm1_menu_object(avm1_menu_read(ctx, menu_object, "customItems"));
    if (!items) return;
    const auto length = avm1_menu_read(ctx, *items, "length");
    const double* n = length ? std::get_if<double>(&*length) : nullptr;
    // Written as a negated comparison so that NaN is turned away too, since the integer cast below
    // is undefined for it.
    if (!n || !(*n > 0)) return;
    auto& kept = ctx.root.context_menu_objects;
    // The cap bounds the loop whatever length a script reports; a fraction is cut, so 2.5 reads
    // two elements.
    const auto count = static_cast<std::uint64_t>(std::min(*n, 65536.0));
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto element = avm1_menu_object(avm1_menu_read(ctx, *items, std::to_string(i)));
        if (!element) continue;
        const auto caption = avm1_menu_read(ctx, *element, "caption");
        const auto on_select = avm1_menu_object(avm1_menu_read(ctx, *element, "onSelect"));
        const auto* text = caption ? std::get_if<std::string>(&*caption) : nullptr;
        if (!text || !on_select) continue;
        const bool visible = !avm1_menu_is(avm1_menu_read(ctx, *element, "visible"), false);
        const bool enabled = avm1_menu_is(avm1_menu_read(ctx, *element, "enabled"), true);
        const bool separator = avm1_menu_is(avm1_menu_read(ctx, *element, "separatorBefore"), true);
        // Tested only after all three properties are read, so a hidden item's getters still run.
        if (!visible) continue;
        menu.items.push_back({*text, enabled, separator || i == 0, false});
        // kept.size() is taken before the two pushes below, so it is the index the item is about
        // to get: 1 for the first entry, 3 for the second, each with its handler one slot later.
        menu.callbacks.push_back(
            {pennon_core::ContextMenuAction::Avm1Custom, pennon_core::TextMenuCommand::Cut, kept.size()});
        kept.push_back(*element);
        kept.push_back(*on_select);
    }
}

}  // namespace

bool avm1_movie_menu(pennon_core::UpdateContext& ctx, std::optional<pennon_display::DisplayObject> picked,
                     std::optional<pennon_display::DisplayObject> root, pennon_core::MovieMenu& menu) {
    std::optional<GcErased> owner, menu_object;
    // A `menu` that is not an object does not end the walk; the parent is asked next.
    for (auto o = picked; o && !menu_object; o = pennon_display::avm1_parent(*o)) {
        const GcErased script = pennon_display::avm1_object(*o);
        if (!script) continue;
        if ((menu_object = avm1_menu_object(avm1_menu_read(ctx, script, "menu")))) owner = script;
    }
    if (!menu_object) {
        if (!root || !pennon_display::avm1_object(*root)) return false;
        return true;  // the default built-in items
    }
    auto& kept = ctx.root.context_menu_objects;
    kept.push_back(*owner);
    if (const auto on_select = avm1_menu_object(avm1_menu_read(ctx, *menu_object, "onSelect"))) {
        const ScriptValue args[] = {*owner, *menu_object};
        (void)ctx.avm1.call_function(ctx, *on_select, args);
    }
    avm1_menu_switches(ctx, *menu_object, menu);
    // An item may not repeat a caption already in the menu.
    menu.unique_captions = true;
    avm1_menu_items(ctx, *menu_object, menu);
    return true;
}

void run_avm1_menu_item(pennon_core::UpdateContext& ctx, std::uint64_t item) {
    const auto& kept = ctx.root.context_menu_objects;
    // Slot 0 is the owner, so it is no item, and a handler must follow the item: with three slots,
    // 1 runs and 2 does not.
    if (item == 0 || item + 1 >= kept.size()) return;
    const ScriptValue args[] = {kept[0], kept[item]};
    (void)ctx.avm1.call_function(ctx, kept[item + 1], args);
}

}  // namespace pennon_timeline
