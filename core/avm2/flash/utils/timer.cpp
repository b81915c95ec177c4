// flash.utils.Timer's hold on the player's timers: one repeating entry per
// running Timer, under an id the library keeps in `_timerId`.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/utils/timer_delay.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::Result;
using avm2::Value;

pennon_core::TimerId object_timer(std::int32_t id) { return {pennon_core::TimerKind::Object, id}; }

// The library's closure, called with no arguments; its answer ends the timer.
Result<Value> schedule(Context& cx, Value, std::span<const Value> args) {
    const avm2::ParametersExt p(args);
    pennon_core::Avm2ClosureCallback callback;
    if (const auto f = p.try_get_object(1)) callback.function = f->ptr.erase();
    const auto id = update_context(cx).root.timers.add_timer(std::move(callback), script_delay_ms(p.get_f64(0)), false,
                                                             pennon_core::TimerKind::Object);
    auto& domains = player_machine(cx).timer_domains;
    // Timers that ran out leave their entries behind: drop them now and then.
    const auto& timers = update_context(cx).root.timers;
    if (domains.size() >= 64 && domains.size() >= 2 * timers.size()) {
        std::erase_if(domains, [&](const auto& e) { return !timers.contains(object_timer(e.first)); });
    }
    domains.emplace_back(id.number, avm2::calling_domain(cx));
    return Value::integer(id.number);
}

Result<Value> unschedule(Context& cx, Value, std::span<const Value> args) {
    const std::int32_t id = avm2::ParametersExt(args).get_i32(0);
    update_context(cx).root.timers.take(object_timer(id));
    std::erase_if(player_machine(cx).timer_domains, [id](const auto& e) { return e.first == id; });
    return Value::undefined();
}

Result<Value> reschedule(Context& cx, Value, std::span<const Value> args) {
    const avm2::ParametersExt p(args);
    update_context(cx).root.timers.retime(object_timer(p.get_i32(0)), script_delay_ms(p.get_f64(1)));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_utils_Timer::schedule = &pennon_avm2_flash::schedule;
const NativeMethod flash_utils_Timer::unschedule = &pennon_avm2_flash::unschedule;
const NativeMethod flash_utils_Timer::reschedule = &pennon_avm2_flash::reschedule;
}  // namespace pennon_core::avm2::natives
