// flash.utils.setTimeout, setInterval, clearTimeout, clearInterval and
// getTimer on the player's timers and clock.
#include <chrono>
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/script_values.hpp"
#include "core/avm2/flash/utils/timer_delay.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "platform/clock.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::Result;
using avm2::Value;

Value unsigned_value(std::uint32_t u) {
    // 2147483647 is the last value given as an integer; 2147483648 goes out as a Number and so
    // keeps its sign.
    return u < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(u)) : Value::number(u);
}

// The closure may be null: the timer is made all the same.
Result<Value> add_script_timer(Context& cx, std::span<const Value> args, bool once) {
    const avm2::ParametersExt p(args);
    pennon_core::Avm2ClosureCallback callback;
    if (const auto f = p.try_get_object(0)) callback.function = f->ptr.erase();
    // The first two arguments are the closure and the delay; what follows is kept for the call.
    // setTimeout(f, 100, a, b) stores a and b.
    for (std::size_t i = 2; i < args.size(); ++i) callback.args.push_back(to_script_value(args[i]));
    UpdateContext& ctx = update_context(cx);
    const auto id = ctx.root.timers.add_timer(std::move(callback), script_delay_ms(p.get_f64(1)), once,
                                              pennon_core::TimerKind::Script);
    // The signed id is shown to scripts as unsigned, and clear_timer casts it back, so the bits
    // survive the round trip.
    return unsigned_value(static_cast<std::uint32_t>(id.number));
}

Result<Value> set_timeout(Context& cx, Value, std::span<const Value> args) { return add_script_timer(cx, args, true); }

Result<Value> set_interval(Context& cx, Value, std::span<const Value> args) {
    return add_script_timer(cx, args, false);
}

// Either kind goes, whichever function made it.
Result<Value> clear_timer(Context& cx, Value, std::span<const Value> args) {
    const std::uint32_t id = avm2::ParametersExt(args).get_u32(0);
    // The kind is part of the key, so a script can't end a flash.utils.Timer entry by guessing its
    // number. The result isn't looked at: the script gets undefined whether or not the id was
    // found.
    update_context(cx).root.timers.take(
        pennon_core::TimerId{pennon_core::TimerKind::Script, static_cast<std::int32_t>(id)});
    return Value::undefined();
}

// Whole milliseconds since the player started, in 32-bit arithmetic.
Result<Value> get_timer(Context& cx, Value, std::span<const Value>) {
    const UpdateContext& ctx = update_context(cx);
    const auto elapsed = pennon_platform::now() - ctx.player_start;
    // A clock reading before the start gives 0; cast to unsigned, a negative time would come out
    // as a huge one.
    if (elapsed.count() < 0) return Value::integer(0);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    const auto seconds = static_cast<std::uint64_t>(ns / 1'000'000'000);
    const auto rest = static_cast<std::uint32_t>(ns % 1'000'000'000);
    // The product wraps at 2 to the 32nd, so the count starts again after about 49.7 days: 4294968
    // seconds give 704. The rest adds at most 999.
    const std::uint32_t ms = static_cast<std::uint32_t>(seconds) * 1000u + rest / 1'000'000u;
    return unsigned_value(ms);
}

}  // namespace

std::uint64_t script_delay_ms(double delay) noexcept {
    // Both ends are settled before the cast, because converting a double that doesn't fit the
    // integer type is undefined. Infinity gives 2147483647, 16.7 gives 16 and 0.5 gives 0.
    if (std::isnan(delay) || delay <= 0) return 0;
    if (delay >= 2147483647.0) return 2147483647u;
    return static_cast<std::uint64_t>(delay);
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_utils_clearInterval::call = &clear_timer;
const NativeMethod flash_utils_clearTimeout::call = &clear_timer;
const NativeMethod flash_utils_getTimer::call = &get_timer;
const NativeMethod flash_utils_setInterval::call = &set_interval;
const NativeMethod flash_utils_setTimeout::call = &set_timeout;
}  // namespace pennon_core::avm2::natives
