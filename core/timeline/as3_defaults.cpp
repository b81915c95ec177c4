/*
 * Answers the timelines' ActionScript 3 requests for a player that has no machine of its own.
 * Objects and frame scripts go through ctx.avm2, while loading ABC and looking up a class are
 * refused with an error text that the timeline code reports before it moves on. Callers come in
 * through as3_of, which picks between the player's own answers and one shared set of defaults on
 * each call.
 */
#include "core/timeline/as3_defaults.hpp"

#include "base/log.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kAs3Target = "pennon_timeline::as3";

}  // namespace

// The class name is ignored. The globals must be set up before an object is made; if that fails
// the clip stays without an object, and its construction step then skips the constructor.
std::optional<pennon_gc::GcErased> As3Defaults::allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                         const std::optional<std::string>&) {
    if (!ctx.avm2.set_up_globals(ctx)) return std::nullopt;
    return ctx.avm2.construct_script_object(ctx, clip.erase());
}

std::expected<void, As3Error> As3Defaults::construct(UpdateContext&, const DisplayObject&) { return {}; }

std::expected<void, As3Error> As3Defaults::call_frame_script(UpdateContext& ctx, const DisplayObject&,
                                                             pennon_gc::GcErased script) {
    // The result has two layers: an empty outer one counts as success, and only an error inside it
    // is passed on.
    auto r = ctx.avm2.call_function(ctx, script, {});
    if (r && !*r) return std::unexpected(As3Error{r->error().message});
    return {};
}

void As3Defaults::uncaught_error(UpdateContext&, const DisplayObject&, std::string_view text, std::string_view error) {
    PENNON_ERROR(kAs3Target, "{}: {}", text, error);
}

std::expected<std::optional<std::uint32_t>, As3Error> As3Defaults::do_abc(UpdateContext&, const DisplayObject&,
                                                                          std::span<const std::uint8_t>,
                                                                          std::optional<std::string>, std::uint32_t) {
    // As no block ever loads here, no script number comes out of the defaults either.
    return std::unexpected(As3Error{"no ActionScript 3 machine"});
}

std::expected<void, As3Error> As3Defaults::check_class(UpdateContext&, const DisplayObject&,
                                                       std::string_view class_name, ClassRequirement) {
    return std::unexpected(
        As3Error{std::string("ReferenceError: Error #1065: Variable ") + std::string(class_name) + " is not defined."});
}

// The bindings are dropped silently: fonts, sounds, binary data and bitmaps reach these without a
// class check, so a refusal here would have no way to be reported.
void As3Defaults::bind_font_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}
void As3Defaults::bind_button_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}
void As3Defaults::bind_library_class(UpdateContext&, const DisplayObject&, std::string_view, std::uint16_t) {}

std::expected<void, As3Error> As3Defaults::run_eager_script(UpdateContext&, const DisplayObject&, std::uint32_t) {
    return {};
}

// The player's own object stays owned by its seams, so the reference is best used at once and not
// kept. Missing seams and an empty slot both lead to the defaults.
pennon_core::TimelineAs3& as3_of(UpdateContext& ctx) {
    // The defaults hold nothing, so every player may share them.
    static As3Defaults defaults;
    auto* own = ctx.seams ? ctx.seams->timeline_as3.get() : nullptr;
    return own ? *own : defaults;
}

}  // namespace pennon_timeline
