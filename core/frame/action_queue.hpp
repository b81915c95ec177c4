#pragma once
// The queue of ActionScript 1/2 work: the timeline and events queue actions,
// and the player runs them at fixed points, priority 0 first. Kept in the
// player's traced root, since actions hold arena handles.
#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/seams/script_value.hpp"

namespace pennon_core {

using ActionCode = pennon_common::tag_utils::SwfSlice;

struct NormalAction {
    ActionCode bytecode;
    std::string name;  // "[MovieClip action]"
};
struct InitializeAction {
    ActionCode bytecode;
    std::string name;  // "[MovieClip initialize]"
};
struct ConstructAction {
    std::optional<pennon_gc::GcErased> constructor;
    std::vector<ActionCode> events;
};
struct MethodAction {
    pennon_gc::GcErased object;
    std::string name;
    std::vector<ScriptValue> args;
};
struct NotifyListenersAction {
    std::string listener;
    std::string method;
    std::vector<ScriptValue> args;
};
using ActionType = std::variant<NormalAction, InitializeAction, ConstructAction, MethodAction, NotifyListenersAction>;

struct QueuedAction {
    ActionType action;
    pennon_gc::GcErased clip;
    bool is_unload = false;
    bool keep_when_unloading = false;

    void trace(pennon_gc::Tracer& t) const;
};

class ActionQueue {
public:
    static constexpr std::size_t kPriorities = 3;
    // Priorities in use: 0 initialize events, 1 construction, 2 frame actions.
    void queue(std::size_t priority, QueuedAction action);
    // The front action of the first non-empty queue.
    std::optional<QueuedAction> pop();
    // An action while it runs stays traced here (scripts may collect inside
    // it); runs nest, the newest last.
    QueuedAction& begin_running(QueuedAction action);
    void end_running() noexcept;
    bool empty() const noexcept;
    std::size_t size(std::size_t priority) const noexcept;
    // Moves `count` actions starting at `first` of one lane to its back, in order.
    void move_to_back(std::size_t priority, std::size_t first, std::size_t count);

    void trace(pennon_gc::Tracer& t) const {
        t.visit(queues_);
        t.visit(running_);
    }

private:
    std::array<std::deque<QueuedAction>, kPriorities> queues_;
    // A deque: a nested run's push leaves the outer's reference in place.
    std::deque<QueuedAction> running_;
};

// The AVM1 interpreter's side of running actions.
class ActionRunner {
public:
    virtual ~ActionRunner() = default;
    // The clip's movie is ActionScript 3.
    virtual bool clip_is_avm2(pennon_gc::GcErased clip) = 0;
    virtual bool clip_unloaded(pennon_gc::GcErased clip) = 0;
    // The deferred-unload mark.
    virtual bool clip_pending_unload(pennon_gc::GcErased clip) = 0;
    // `mark_activation`: the activation records whether the clip is free of
    // the deferred-unload mark (Normal actions).
    virtual void run_stack_frame(pennon_gc::GcErased clip, std::string_view name, const ActionCode& code,
                                 bool mark_activation) = 0;
    virtual void run_method(pennon_gc::GcErased clip, pennon_gc::GcErased object, std::string_view name,
                            std::span<const ScriptValue> args) = 0;
    virtual void notify_listeners(pennon_gc::GcErased clip, std::string_view listener, std::string_view method,
                                  std::span<const ScriptValue> args) = 0;

    // Construction with a constructor, inside one activation "[Construct]".
    virtual void begin_construct(pennon_gc::GcErased clip) = 0;
    virtual void end_construct() = 0;
    // The constructor's "prototype"; an error ends the action.
    virtual std::expected<ScriptValue, ScriptError> get_prototype(pennon_gc::GcErased constructor) = 0;
    // The clip's script object, if it has one.
    virtual std::optional<pennon_gc::GcErased> clip_object(pennon_gc::GcErased clip) = 0;
    virtual std::uint8_t swf_version(pennon_gc::GcErased clip) = 0;
    // Defines a property with ASSetPropFlags-style attribute bits.
    virtual void define(pennon_gc::GcErased object, std::string_view name, const ScriptValue& value,
                        std::uint8_t attributes) = 0;
    // One event bytecode as a child frame "[Actions]".
    virtual void run_child_frame(const ActionCode& code) = 0;
    virtual void exec_constructor(pennon_gc::GcErased constructor, pennon_gc::GcErased object) = 0;
};

// Empties the queue, including actions queued by the actions it runs.
void run_actions(ActionQueue& queue, ActionRunner& runner);

}  // namespace pennon_core
