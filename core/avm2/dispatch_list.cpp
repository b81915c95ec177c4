/*
 * Keeps a dispatcher's listeners in nested vectors, by type, then priority, then order of adding.
 * Adding and removing first drop the type's collected weak listeners, while the reading methods
 * skip those and change nothing. A small bit summary for four display event types is set on adding
 * and recomputed after removals. The table hangs off the dispatcher's second slot:
 * dispatch_list_of only looks for it, and ensure_dispatch_object creates it when that slot holds
 * no object.
 */
#include "core/avm2/dispatch_list.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"

namespace pennon_core::avm2 {

namespace {

// Shared by all dispatchers and atomic, so two listeners never take the same serial.
std::atomic<uint64_t> g_listeners_added{0};

// The pointer leads into the vector and is good only until an entry is added to or erased from
// `types`.
TypeHandlers* find_type(std::vector<TypeHandlers>& types, AvmString type) noexcept {
    for (TypeHandlers& t : types)
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace

uint64_t listeners_added() noexcept { return g_listeners_added.load(); }

namespace {

// Compares unit by unit with a plain character constant, so no AvmString has to be made for the
// tracked names.
bool is_text(AvmString s, std::string_view t) noexcept {
    const WStr w = s.as_wstr();
    if (w.len() != t.size()) return false;
    for (uint32_t i = 0; i < w.len(); ++i)
        if (w.at(i) != static_cast<uint8_t>(t[i])) return false;
    return true;
}

}  // namespace

std::optional<int> summary_index(AvmString type) noexcept {
    for (int i = 0; i < 4; ++i)
        if (is_text(type, kSummaryTypes[i])) return i;
    return std::nullopt;
}

std::optional<Object> EventHandler::function(const pennon_gc::Mutation& mc) const noexcept {
    if (strong) return strong;
    // The weak pointer does not carry the object's kind, so the kind saved at registration is put
    // back here.
    if (const auto g = weak.upgrade(mc)) return Object{weak_kind, g};
    return std::nullopt;
}

bool same_listener(Object a, Object b) noexcept {
    if (a == b) return true;
    // Beyond identity, only two closures that both have a receiver can match. Two separate unbound
    // functions differ even when they share a method.
    if (a.kind != ObjectKind::FunctionObject || b.kind != ObjectKind::FunctionObject) return false;
    const auto& fa = static_cast<const FunctionObjectData&>(*a.ptr);
    const auto& fb = static_cast<const FunctionObjectData&>(*b.ptr);
    return fa.bound_receiver && fb.bound_receiver && *fa.bound_receiver == *fb.bound_receiver && fa.method == fb.method;
}

const TypeHandlers* DispatchList::get_event(AvmString type) const noexcept {
    // The cast lets find_type serve const callers too; the result is const again, so nothing is
    // changed through it.
    return find_type(const_cast<std::vector<TypeHandlers>&>(types), type);
}

// The result is a separate copy, so adding or removing listeners while a caller walks it does not
// disturb the walk.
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
    // Only the handlers go; an emptied priority list stays and is reused when that priority is
    // added again.
    for (PriorityHandlers& p : t->priorities)
        std::erase_if(p.handlers, [&](const EventHandler& h) { return !h.function(mc); });
}

std::optional<uint64_t> DispatchList::add_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function,
                                                         bool use_capture, int32_t priority, bool weak) {
    // Runs before the lookup, so the search and the append below work on a list without dead
    // entries.
    remove_collected_handlers(mc, type);
    TypeHandlers* t = find_type(types, type);
    if (!t) t = &types.emplace_back(TypeHandlers{type, {}});
    // The search covers every priority, so adding a registered function again with another
    // priority returns nothing and leaves it at its old place.
    for (const PriorityHandlers& p : t->priorities)
        for (const EventHandler& h : p.handlers)
            if (h.use_capture == use_capture)
                if (const auto f = h.function(mc); f && same_listener(*f, function)) return std::nullopt;
    // Finds the first priority not above the new one. With lists 10 and 0, adding 5 stops at 0 and
    // inserts before it, giving 10, 5, 0; adding 0 reuses the list found.
    auto at = std::find_if(t->priorities.begin(), t->priorities.end(),
                           [&](const PriorityHandlers& p) { return p.priority <= priority; });
    if (at == t->priorities.end() || at->priority != priority) at = t->priorities.insert(at, {priority, {}});
    EventHandler h;
    if (weak) {
        // A weak listener fills only `weak` and `weak_kind`. Setting `strong` as well would keep
        // the function alive.
        h.weak = function.ptr.downgrade();
        h.weak_kind = function.kind;
    } else {
        h.strong = function;
    }
    // fetch_add returns the count before the increase, so the first listener gets serial 0.
    h.serial = g_listeners_added.fetch_add(1, std::memory_order_seq_cst);
    h.use_capture = use_capture;
    at->handlers.push_back(h);
    // For "addedToStage", index 1, a capture listener sets bit 3 and a plain one bit 2.
    if (const auto i = summary_index(type)) summary |= static_cast<uint8_t>(1u << (2 * *i + (use_capture ? 1 : 0)));
    return h.serial;
}

void DispatchList::remove_event_listener(const pennon_gc::Mutation& mc, AvmString type, Object function,
                                         bool use_capture) {
    remove_collected_handlers(mc, type);
    TypeHandlers* t = find_type(types, type);
    if (!t) t = &types.emplace_back(TypeHandlers{type, {}});
    for (PriorityHandlers& p : t->priorities) {
        // The phase is part of the match: removing a capture listener leaves the same function's
        // plain listener registered.
        const auto hit = std::find_if(p.handlers.begin(), p.handlers.end(), [&](const EventHandler& h) {
            if (h.use_capture != use_capture) return false;
            const auto f = h.function(mc);
            return f && same_listener(*f, function);
        });
        if (hit != p.handlers.end()) p.handlers.erase(hit);
    }
    // The bits cannot simply be cleared, since other listeners of the type may remain.
    if (const auto i = summary_index(type)) refresh_summary(*i);
}

void DispatchList::remove_event(AvmString type) {
    std::erase_if(types, [&](const TypeHandlers& t) { return t.type == type; });
    if (const auto i = summary_index(type)) refresh_summary(*i);
}

// The test runs while the vector is being compacted, so it must not add or remove listeners on
// this list. Collected weak listeners have no function to test and stay.
void DispatchList::remove_handlers_where(const pennon_gc::Mutation& mc, const std::function<bool(Object)>& of_movie) {
    for (TypeHandlers& t : types)
        for (PriorityHandlers& p : t.priorities)
            std::erase_if(p.handlers, [&](const EventHandler& h) {
                const auto f = h.function(mc);
                return f && of_movie(*f);
            });
    // Any type may have lost listeners, so the bits of all four tracked types are recomputed.
    for (int i = 0; i < 4; ++i) refresh_summary(i);
}

void DispatchList::refresh_summary(int i) {
    // Clears only this type's pair of bits: for i = 2 the mask is 3 << 4, bits 4 and 5.
    summary &= static_cast<uint8_t>(~(3u << (2 * i)));
    for (const TypeHandlers& t : types) {
        if (!is_text(t.type, kSummaryTypes[i])) continue;
        for (const PriorityHandlers& p : t.priorities)
            for (const EventHandler& h : p.handlers)
                summary |= static_cast<uint8_t>(1u << (2 * i + (h.use_capture ? 1 : 0)));
    }
}

// An entry for the type is not enough, as its lists may be empty or hold only collected listeners;
// one live function is needed.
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
    // Too few slots or a second slot without an object both read as "no listeners", so callers
    // must handle null.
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
    // Unlike dispatch_list_of, this needs the slot itself, because the new list is stored there.
    if (slots.size() < 2) pennon::panic("an event dispatcher without its dispatch-list slot");
    const Object d = dispatch_object_empty_list(cx);
    // The store goes through the pointer's write access, and storing the list here makes the next
    // call return the same one.
    dispatcher.ptr.write(cx.mc()).slots[1] = Value::object(d);
    return d;
}

}  // namespace pennon_core::avm2
