#pragma once
// The listener table of an event dispatcher: per event type, priorities from
// the highest down, and within one priority the listeners in the order they
// were added. A dispatcher keeps its table in a DispatchObject in its second
// slot, made with the first listener.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

// Counts every listener ever added in the process; a listener's serial is the
// count before it was added, so serials order listeners globally.
uint64_t listeners_added() noexcept;

struct EventHandler {
    // The function, held strongly or (useWeakReference) weakly.
    std::optional<Object> strong;
    pennon_gc::GcWeak<ScriptObjectData> weak;
    ObjectKind weak_kind = ObjectKind::FunctionObject;
    uint64_t serial = 0;
    bool use_capture = false;

    // The function while it lives.
    std::optional<Object> function(const pennon_gc::Mutation& mc) const noexcept;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(strong);
        t.visit(weak);
    }
};

struct PriorityHandlers {
    int32_t priority = 0;
    std::vector<EventHandler> handlers;  // in the order they were added
    void trace(pennon_gc::Tracer& t) const { t.visit(handlers); }
};

struct TypeHandlers {
    AvmString type;
    std::vector<PriorityHandlers> priorities;  // highest first
    void trace(pennon_gc::Tracer& t) const {
        type.trace(t);
        t.visit(priorities);
    }
};

// The display events whose listeners the summary tracks, by index.
inline constexpr const char* kSummaryTypes[4] = {"added", "addedToStage", "removed", "removedFromStage"};
// The index of a tracked type; none for the others.
std::optional<int> summary_index(AvmString type) noexcept;

struct DispatchList {
    // A dispatcher has few event types: a short list keyed by the type's text.
    std::vector<TypeHandlers> types;
    // Per tracked type i, bit 2i: a listener without capture, bit 2i + 1: a
    // capture listener. Conservative: a collected weak listener counts until
    // its type's bits are recomputed.
    uint8_t summary = 0;

    const TypeHandlers* get_event(AvmString type) const noexcept;
    // The live functions of the type for one phase, in dispatch order.
    std::vector<Object> iter_event_handlers(const pennon_gc::Mutation& mc, AvmString type, bool use_capture) const;
    // With their serials, for the press filters.
    std::vector<std::pair<Object, uint64_t>> handlers_with_serials(const pennon_gc::Mutation& mc, AvmString type,
                                                                   bool use_capture) const;
    // Drops collected weak listeners of the type, then appends the function at
    // its priority unless it is registered for the type and phase already.
    // Gives the serial taken, or nothing when it was registered.
    std::optional<uint64_t> add_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function,
                                               bool use_capture, int32_t priority, bool weak);
    // Drops collected weak listeners of the type, then removes in each
    // priority the first listener of the function and phase. Entries and
    // priority lists stay, even when empty.
    void remove_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function, bool use_capture);
    // Removes every listener of the type.
    void remove_event(AvmString type);
    // Removes the live listeners whose function the test names (those of an
    // unloaded movie), keeping the order of the rest.
    void remove_handlers_where(const pennon_gc::Mutation& mc, const std::function<bool(Object)>& of_movie);
    // Recomputes the summary bits of tracked type i from the listeners present.
    void refresh_summary(int i);
    // Whether any live listener of either phase is registered for the type.
    bool has_event_listener(const pennon_gc::Mutation& mc, AvmString type) const;
    void remove_collected_handlers(const pennon_gc::Mutation& mc, AvmString type);

    void trace(pennon_gc::Tracer& t) const { t.visit(types); }
};

// The same listener: one object, or method closures of one method bound to
// one receiver (each read of a method makes a new closure).
bool same_listener(Object a, Object b) noexcept;

struct DispatchObjectData : ScriptObjectData {
    DispatchObjectData(BaseParts b) : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable) {}
    pennon_gc::RefLock<DispatchList> list;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(list);
    }
};

// A new DispatchObject with an empty list (an instance of Object to scripts,
// which never see it).
Object dispatch_object_empty_list(Context& cx);
inline const DispatchObjectData& dispatch_data(Object o) { return static_cast<const DispatchObjectData&>(*o.ptr); }

// The dispatcher's table, or null when it has no listeners yet. A second slot
// holding another kind of object is a fault of the machine.
const DispatchObjectData* dispatch_list_of(Object dispatcher);
// The dispatcher's table, made when missing.
Object ensure_dispatch_object(Context& cx, Object dispatcher);

}  // namespace pennon_core::avm2
