/*
 * Holds pending ActionScript work in priority lanes and runs it until no lane has any left.
 * run_actions pops an action, parks it on the running stack so that the collector still sees its
 * handles, drops it if its clip has gone, and otherwise hands it to the ActionRunner by kind.
 * Running an action may queue more, which the same loop picks up. Each begin_running must be
 * matched by one end_running, newest first.
 */
#include "core/frame/action_queue.hpp"

#include <algorithm>

namespace pennon_core {

// Normal and Initialize actions hold no handles besides the clip. A new kind that holds some needs
// a branch here, or they go untraced while it waits or runs.
void QueuedAction::trace(pennon_gc::Tracer& t) const {
    t.visit(clip);
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, ConstructAction>) {
                t.visit(a.constructor);
            } else if constexpr (std::is_same_v<T, MethodAction>) {
                t.visit(a.object);
                t.visit(a.args);
            } else if constexpr (std::is_same_v<T, NotifyListenersAction>) {
                t.visit(a.args);
            }
        },
        action);
}

void ActionQueue::queue(std::size_t priority, QueuedAction action) {
    // A priority past the last lane goes into the last lane instead of being lost, whereas size()
    // reports 0 for it.
    queues_[priority < kPriorities ? priority : kPriorities - 1].push_back(std::move(action));
}

std::optional<QueuedAction> ActionQueue::pop() {
    // Each pop starts again at lane 0, so work a running action queues there goes ahead of
    // everything waiting in later lanes.
    for (auto& q : queues_) {
        if (!q.empty()) {
            QueuedAction a = std::move(q.front());
            q.pop_front();
            return a;
        }
    }
    return std::nullopt;
}

QueuedAction& ActionQueue::begin_running(QueuedAction action) {
    running_.push_back(std::move(action));
    // The reference stays valid until the matching end_running, even if nested runs push more.
    return running_.back();
}

void ActionQueue::end_running() noexcept { running_.pop_back(); }

std::size_t ActionQueue::size(std::size_t priority) const noexcept {
    return priority < kPriorities ? queues_[priority].size() : 0;
}

void ActionQueue::move_to_back(std::size_t priority, std::size_t first, std::size_t count) {
    if (priority >= kPriorities) return;
    auto& q = queues_[priority];
    if (first >= q.size()) return;
    // `first` is below the size here, so the subtraction can't wrap.
    count = std::min(count, q.size() - first);
    auto begin = q.begin() + static_cast<std::ptrdiff_t>(first);
    // With A B C D E, first 1 and count 2, the lane becomes A D E B C.
    std::rotate(begin, begin + static_cast<std::ptrdiff_t>(count), q.end());
}

bool ActionQueue::empty() const noexcept {
    for (const auto& q : queues_) {
        if (!q.empty()) return false;
    }
    return true;
}

namespace {

void construct_with(ActionRunner& r, pennon_gc::GcErased clip, pennon_gc::GcErased ctor,
                    const std::vector<ActionCode>& events) {
    r.begin_construct(clip);
    auto proto = r.get_prototype(ctor);
    if (proto) {
        if (auto object = r.clip_object(clip)) {
            // The prototype is linked before the event code runs, so that code already sees
            // inherited members; the constructor itself runs last. Attribute 3 hides the property
            // from enumeration and protects it from deletion, while 1 only hides it.
            r.define(*object, "__proto__", *proto, 3);
            for (const auto& code : events) r.run_child_frame(code);
            r.define(*object, "__constructor__", ctor, 1);
            if (r.swf_version(clip) <= 6) r.define(*object, "constructor", ctor, 1);
            r.exec_constructor(ctor, *object);
        }
    }
    // Reached also when the prototype lookup fails or the clip has no object, so the activation is
    // closed on those paths too.
    r.end_construct();
}

}  // namespace

void run_actions(ActionQueue& queue, ActionRunner& r) {
    while (auto next = queue.pop()) {
        QueuedAction& a = queue.begin_running(std::move(*next));
        // A destructor does the pop so that the `continue` below and an exception also leave the
        // running stack balanced.
        struct Ended {
            ActionQueue& queue;
            ~Ended() { queue.end_running(); }
        } ended{queue};
        // Actions of an AVM1 clip that was unloaded meanwhile are dropped.
        if (!a.is_unload && !r.clip_is_avm2(a.clip)) {
            // A clip merely marked for unloading loses its actions unless they ask to be kept; one
            // already unloaded loses them regardless of that flag.
            if (r.clip_unloaded(a.clip) || (r.clip_pending_unload(a.clip) && !a.keep_when_unloading)) continue;
        }
        std::visit(
            [&](auto& act) {
                using T = std::decay_t<decltype(act)>;
                if constexpr (std::is_same_v<T, NormalAction>) {
                    r.run_stack_frame(a.clip, act.name, act.bytecode, true);
                } else if constexpr (std::is_same_v<T, InitializeAction>) {
                    r.run_stack_frame(a.clip, act.name, act.bytecode, false);
                } else if constexpr (std::is_same_v<T, ConstructAction>) {
                    if (act.constructor) {
                        construct_with(r, a.clip, *act.constructor, act.events);
                    } else {
                        // With no constructor there is no shared activation: each event runs in a
                        // stack frame of its own.
                        for (const auto& code : act.events) r.run_stack_frame(a.clip, "[Construct]", code, false);
                    }
                } else if constexpr (std::is_same_v<T, MethodAction>) {
                    r.run_method(a.clip, act.object, act.name, act.args);
                } else {
                    // The final branch takes whatever kind is left, today only
                    // NotifyListenersAction.
                    r.notify_listeners(a.clip, act.listener, act.method, act.args);
                }
            },
            a.action);
    }
}

}  // namespace pennon_core
