#include "core/avm2/dispatch_list.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"

namespace pennon_core::avm2 {

namespace {

std::atomic<uint64_t> g_listeners_added{0};

TypeHandlers* find_type(std::vector<TypeHandlers>& types, AvmString type) noexcept {
    for (TypeHandlers& t : types)
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace

uint64_t listeners_added() noexcept { return g_listeners_added.load(); }

std::optional<Object> EventHandler::function(const pennon_gc::Mutation& mc) const noexcept {
    if (strong) return strong;
    if (const auto g = weak.upgrade(mc)) return Object{weak_kind, g};
    return std::nullopt;
}

bool same_listener(Object a, Object b) noexcept {
    if (a == b) return true;
    if (a.kind != ObjectKind::FunctionObject || b.kind != ObjectKind::FunctionObject) return false;
    const auto& fa = static_cast<const FunctionObjectData&>(*a.ptr);
    const auto& fb = static_cast<const FunctionObjectData&>(*b.ptr);
    return fa.bound_receiver && fb.bound_receiver && *fa.bound_receiver == *fb.bound_receiver && fa.method == fb.method;
}

const TypeHandlers* DispatchList::get_event(AvmString type) const noexcept {
    return find_type(const_cast<std::vector<TypeHandlers>&>(types), type);
}

std::vector<std::pair<Object, uint64_t>> DispatchList::handlers_with_serials(const pennon_gc::Mutation& mc,
                                                                             AvmString type, bool use_capture) const {
    std::vector<std::pair<Object, uint64_t>> out;
    const TypeHandlers* t = get_event(type);
    if (!t) return out;
    for (const PriorityHandlers& p : t->priorities)
        for (const EventHandler& h : p.handlers)
            if (h.use_capture == use_capture)
                if (const auto f = h.function(mc)) out.emplace_back(*f, h.serial);
    return out;
}

std::vector<Object> DispatchList::iter_event_handlers(const pennon_gc::Mutation& mc, AvmString type,
                                                      bool use_capture) const {
    std::vector<Object> out;
    const TypeHandlers* t = get_event(type);
    if (!t) return out;
    for (const PriorityHandlers& p : t->priorities)
        for (const EventHandler& h : p.handlers)
            if (h.use_capture == use_capture)
                if (const auto f = h.function(mc)) out.push_back(*f);
    return out;
}

void DispatchList::remove_collected_handlers(const pennon_gc::Mutation& mc, AvmString type) {
    TypeHandlers* t = find_type(types, type);
    if (!t) return;
    for (PriorityHandlers& p : t->priorities)
        std::erase_if(p.handlers, [&](const EventHandler& h) { return !h.function(mc); });
}

std::optional<uint64_t> DispatchList::add_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function,
                                                         bool use_capture, int32_t priority, bool weak) {
    remove_collected_handlers(mc, type);
    TypeHandlers* t = find_type(types, type);
    if (!t) t = &types.emplace_back(TypeHandlers{type, {}});
    for (const PriorityHandlers& p : t->priorities)
        for (const EventHandler& h : p.handlers)
            if (h.use_capture == use_capture)
                if (const auto f = h.function(mc); f && same_listener(*f, function)) return std::nullopt;
    auto at = std::find_if(t->priorities.begin(), t->priorities.end(),
                           [&](const PriorityHandlers& p) { return p.priority <= priority; });
    if (at == t->priorities.end() || at->priority != priority) at = t->priorities.insert(at, {priority, {}});
    EventHandler h;
    if (weak) {
        h.weak = function.ptr.downgrade();
        h.weak_kind = function.kind;
    } else {
        h.strong = function;
    }
    h.serial = g_listeners_added.fetch_add(1, std::memory_order_seq_cst);
    h.use_capture = use_capture;
    at->handlers.push_back(h);
    return h.serial;
}

void DispatchList::remove_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function,
                                         bool use_capture) {
    TypeHandlers* t = find_type(types, type);
    if (!t) return;
    for (PriorityHandlers& p : t->priorities)
        std::erase_if(p.handlers, [&](const EventHandler& h) {
            if (h.use_capture != use_capture) return false;
            const auto f = h.function(mc);
            return f && same_listener(*f, function);
        });
    std::erase_if(t->priorities, [](const PriorityHandlers& p) { return p.handlers.empty(); });
}

bool DispatchList::has_event_listener(const pennon_gc::Mutation& mc, AvmString type) const {
    const TypeHandlers* t = get_event(type);
    if (!t) return false;
    for (const PriorityHandlers& p : t->priorities)
        for (const EventHandler& h : p.handlers)
            if (h.function(mc)) return true;
    return false;
}

Object dispatch_object_empty_list(Context& cx) {
    const auto d = pennon_gc::Gc<DispatchObjectData>::make(cx.mc(), base_parts(cx.object_class_object));
    return Object{ObjectKind::DispatchObject, d};
}

const DispatchObjectData* dispatch_list_of(Object dispatcher) {
    const auto& slots = dispatcher.ptr->slots;
    if (slots.size() < 2 || !slots[1].is_object()) return nullptr;
    const Object d = slots[1].as_object();
    if (d.kind != ObjectKind::DispatchObject) pennon::panic("Internal dispatch list is missing during dispatch!");
    return &dispatch_data(d);
}

Object ensure_dispatch_object(Context& cx, Object dispatcher) {
    const auto& slots = dispatcher.ptr->slots;
    if (slots.size() >= 2 && slots[1].is_object()) {
        const Object d = slots[1].as_object();
        if (d.kind != ObjectKind::DispatchObject) pennon::panic("Internal dispatch list is missing during dispatch!");
        return d;
    }
    if (slots.size() < 2) pennon::panic("an event dispatcher without its dispatch-list slot");
    const Object d = dispatch_object_empty_list(cx);
    dispatcher.ptr.write(cx.mc()).slots[1] = Value::object(d);
    return d;
}

}  // namespace pennon_core::avm2
