/*
 * Carries an elapsed time in milliseconds into the player's timer list and runs each callback the
 * list hands back on the script machine it belongs to. The runner borrows the update context, and
 * its bool answer tells the list whether that timer ends. ActionScript 3 closures go to one
 * machine directly; the other callbacks go to the older machine, which then has its queued actions
 * run before the next callback.
 */
#include <cmath>

#include "base/log.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/script_seams.hpp"
#include "core/services/qe_stick.hpp"

namespace pennon_core {
namespace {

// Runs timer callbacks through the script-machine seams.
class SeamTimerRunner final : public TimerRunner {
public:
    explicit SeamTimerRunner(UpdateContext& ctx) : ctx_(ctx) {}

    bool run(const TimerCallback& callback, TimerId id) override {
        // The answer is held back so that the diagnostic sees the state the callback left.
        const bool done = run_one(callback, id);
        // The sticky-panel diagnostic follows the game's active clip after every callback.
        if (ctx_.qe && ctx_.qe->armed())
            if (auto* game = ctx_.seams->sticky_panel.get()) game->resolve_active_clip(ctx_);
        return done;
    }

private:
    bool run_one(const TimerCallback& callback, TimerId id) {
        if (const auto* closure = std::get_if<Avm2ClosureCallback>(&callback)) return run_avm2(*closure);
        if (ctx_.qe) {
            const auto* method = std::get_if<Avm1MethodCallback>(&callback);
            ctx_.qe->note(qe_stick::Kind::Timer, id.number, 0, method ? std::string_view(method->method) : "");
        }
        // Gotos inside the callback are told apart by the diagnostic.
        const bool was_in_timer = ctx_.qe && ctx_.qe->in_timer;
        if (ctx_.qe) ctx_.qe->in_timer = true;
        // get_if gives null for a kind the callback doesn't hold, so the machine can tell function
        // from method by the pointers.
        const bool ends = ctx_.avm1.run_timer(ctx_, std::get_if<Avm1FunctionCallback>(&callback),
                                              std::get_if<Avm1MethodCallback>(&callback));
        if (ctx_.qe) ctx_.qe->in_timer = was_in_timer;
        // Runs once the flag is restored, so gotos in queued actions don't count as the timer's
        // own.
        run_queued_actions(ctx_);
        return ends;
    }

    bool run_avm2(const Avm2ClosureCallback& closure) {
        // Without globals the closure isn't called, and false keeps the timer.
        if (!ctx_.avm2.set_up_globals(ctx_)) return false;
        // Two layers of failure: an empty optional means no function, an error inside it means the
        // call failed.
        auto result = closure.function ? ctx_.avm2.call_function(ctx_, *closure.function, closure.args) : std::nullopt;
        if (!result || !*result) {
            PENNON_ERROR("pennon_core::timer", "Error in AVM2 timer callback: {}",
                         result ? (*result).error().message : std::string("the callback is not a function"));
            return false;
        }
        // A true answer ends the timer: a Timer object stopping after its repeat count.
        return truthy(**result);
    }

    static bool truthy(const ScriptValue& v) {
        return std::visit(
            [](const auto& x) -> bool {
                using T = std::decay_t<decltype(x)>;
                // Zero, NaN and the empty string count as false, so a callback returning 0 goes on
                // and one returning 1 ends.
                if constexpr (std::is_same_v<T, bool>) return x;
                else if constexpr (std::is_same_v<T, double>) return x != 0 && !std::isnan(x);
                else if constexpr (std::is_same_v<T, std::string>) return !x.empty();
                else if constexpr (std::is_same_v<T, pennon_gc::GcErased>) return true;
                else return false;  // undefined, null
            },
            v);
    }

    UpdateContext& ctx_;
};

}  // namespace

std::optional<double> run_due_timers(UpdateContext& ctx, double elapsed_ms) {
    SeamTimerRunner runner(ctx);
    return ctx.root.timers.update_timers(elapsed_ms, runner);
}

}  // namespace pennon_core
