/*
 * Supplies default ActionScript 3 answers for the timelines and one process-wide slot through
 * which another set can take their place. as3_hooks reads the slot at each call and falls back to
 * default_hooks when it is null. The defaults pass objects and frame scripts to ctx.avm2, refuse
 * ABC and class lookups with an error text, and accept bindings without storing them.
 */
#include "core/timeline/as3_hooks.hpp"

#include <atomic>

#include "base/log.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kAs3HooksTarget = "pennon_timeline::as3";

// Has no fields of its own, so every thread and player can share it.
As3Hooks default_hooks;
// A plain pointer that owns nothing: installed hooks must outlive their time in the slot and any
// call still using them.
std::atomic<As3Hooks*> installed{nullptr};

}  // namespace

std::optional<pennon_gc::GcErased> As3Hooks::allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                      const std::optional<std::string>&) {
    // No globals means no object, which the caller sees as nullopt and not as an error.
    if (!ctx.avm2.set_up_globals(ctx)) return std::nullopt;
    return ctx.avm2.construct_script_object(ctx, clip.erase());
}

std::expected<void, std::string> As3Hooks::construct(UpdateContext&, const DisplayObject&) { return {}; }

std::expected<void, std::string> As3Hooks::call_frame_script(UpdateContext& ctx, const DisplayObject&,
                                                             pennon_gc::GcErased script) {
    // An empty outer result passes as success; only an error held inside it is returned.
    auto r = ctx.avm2.call_function(ctx, script, {});
    if (r && !*r) return std::unexpected(r->error().message);
    return {};
}

void As3Hooks::uncaught_error(UpdateContext&, const DisplayObject&, std::string_view text, std::string_view error) {
    PENNON_ERROR(kAs3HooksTarget, "{}: {}", text, error);
}

std::expected<std::optional<std::uint32_t>, std::string> As3Hooks::do_abc(UpdateContext&, const DisplayObject&,
                                                                          std::span<const std::uint8_t>,
                                                                          std::optional<std::string>, std::uint32_t) {
    // A fixed refusal, whatever the block holds, so a caller never gets a script number from here.
    return std::unexpected(std::string("no ActionScript 3 machine"));
}

std::expected<void, std::string> As3Hooks::check_class(UpdateContext&, const DisplayObject&,
                                                       std::string_view class_name, ClassRequirement) {
    return std::unexpected(std::string("ReferenceError: Error #1065: Variable ") + std::string(class_name) +
                           " is not defined.");
}

void As3Hooks::bind_font_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}
void As3Hooks::bind_button_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}
void As3Hooks::bind_library_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}

std::expected<void, std::string> As3Hooks::run_eager_script(UpdateContext&, const DisplayObject&, std::uint32_t) {
    return {};
}

As3Hooks& as3_hooks() {
    // Acquire pairs with the exchange below, so a thread that sees new hooks also sees what was
    // written to them before they were installed.
    auto* h = installed.load(std::memory_order_acquire);
    return h ? *h : default_hooks;
}

// Returns null when the default was in force, and passing that null back restores it. For example,
// installing A returns null, and installing null afterwards returns A.
As3Hooks* set_as3_hooks(As3Hooks* hooks) { return installed.exchange(hooks, std::memory_order_acq_rel); }

}  // namespace pennon_timeline
