// flash.utils.setTimeout and clearTimeout: one-shot timers of the player.
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/flash/script_values.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::Result;
using avm2::Value;

Result<Value> set_timeout(Context& cx, Value, std::span<const Value> args) {
    const avm2::ParametersExt p(args);
    pennon_core::Avm2ClosureCallback callback;
    if (const auto f = p.try_get_object(0)) callback.function = f->ptr.erase();
    for (std::size_t i = 2; i < args.size(); ++i) callback.args.push_back(to_script_value(args[i]));
    UpdateContext& ctx = update_context(cx);
    const auto id = ctx.root.timers.add_timer(std::move(callback), pennon_core::timer_delay_ms(p.get_f64(1)), true,
                                              pennon_core::TimerKind::Script);
    return Value::number(static_cast<double>(static_cast<std::uint32_t>(id.number)));
}

Result<Value> clear_timeout(Context& cx, Value, std::span<const Value> args) {
    const std::uint32_t id = avm2::ParametersExt(args).get_u32(0);
    update_context(cx).root.timers.take(
        pennon_core::TimerId{pennon_core::TimerKind::Script, static_cast<std::int32_t>(id)});
    return Value::undefined();
}

}  // namespace

void register_timeouts(NativeBinder& b) {
    b.method("flash.utils::setTimeout", &set_timeout).method("flash.utils::clearTimeout", &clear_timeout);
}

}  // namespace pennon_avm2_flash
