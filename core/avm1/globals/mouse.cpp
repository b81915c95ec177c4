// Mouse: showing and hiding the pointer through the host's UI; the trailer
// methods are stubs.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/backend/ui.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::mouse {

namespace {

// 0 when the pointer was visible before, 1 when it was hidden.
Result<Value> set_visible(Activation& a, bool visible) {
    // Without an update context there is no host UI to ask, so nothing changes and the call
    // reports 0.
    UpdateContext* ctx = update_context_of(a);
    if (!ctx) return Value::number(0);
    // Read before the change, because the script gets the earlier state: hiding a visible pointer
    // returns 0, and hiding it again returns 1.
    const bool was_visible = ctx->ui.mouse_visible();
    ctx->ui.set_mouse_visible(visible);
    return Value::number(was_visible ? 0 : 1);
}

Result<Value> show(Activation& a, Object, std::span<const Value>) { return set_visible(a, true); }
Result<Value> hide(Activation& a, Object, std::span<const Value>) { return set_visible(a, false); }

template <const char* Name>
Result<Value> stub(Activation& a, Object, std::span<const Value>) {
    stub_method(a, "Mouse", Name);
    return Value();
}

// Named arrays with static storage, because a string literal cannot be a template argument. Each
// serves both as the member's name and as the text its stub reports.
constexpr char kSetTrailer[] = "setTrailer";
constexpr char kSetTrailerPosition[] = "setTrailerPosition";
constexpr char kSetTrailerMode[] = "setTrailerMode";

// Scripts can neither enumerate, delete nor overwrite these members.
constexpr uint16_t kConstant = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

constexpr Member kMembers[] = {
    method("show", show, kConstant),
    method("hide", hide, kConstant),
    method(kSetTrailer, stub<kSetTrailer>, kConstant),
    method(kSetTrailerPosition, stub<kSetTrailerPosition>, kConstant),
    method(kSetTrailerMode, stub<kSetTrailerMode>, kConstant),
};

}  // namespace

// The members sit on the one Mouse object itself.
constexpr ClassBinding binding{.name = "Mouse", .statics = kMembers, .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::mouse
