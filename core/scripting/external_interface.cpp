/*
 * Keeps the movie's named callbacks for the host and lets the garbage collector reach their
 * functions; reserve_next makes room in lists that grow with script input.
 */
#include "core/scripting/external_interface.hpp"

#include "gc/gc.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_core {

void ExternalInterface::remove_callback(const std::string& name) { callbacks.erase(name); }

void ExternalInterface::add_callback(std::string name, Callback callback) {
    auto [it, fresh] = callbacks.insert_or_assign(std::move(name), std::move(callback));
    // Told after the store, and by the map's own key, since `name` may have been moved from.
    if (provider) provider->on_callback_available(it->first);
}

const Callback* ExternalInterface::get_callback(const std::string& name) const {
    auto it = callbacks.find(name);
    // The pointer leads into the map and holds until that name is removed.
    return it == callbacks.end() ? nullptr : &it->second;
}

void ExternalInterface::trace(pennon_gc::Tracer& t) const {
    for (const auto& [name, cb] : callbacks) {
        if (const auto* a = std::get_if<Avm1Callback>(&cb)) {
            // `this` may be a plain value, which has nothing to trace.
            if (const auto* o = std::get_if<pennon_gc::GcErased>(&a->this_value)) t.visit(*o);
            t.visit(a->method);
        } else {
            t.visit(std::get<Avm2Callback>(cb).method);
        }
    }
}

namespace external {

bool reserve_next(List& list) {
    // Only growth is weighed; spare room returns at once.
    if (list.size() < list.capacity()) return true;
    const std::size_t next = list.capacity() < 8 ? 8 : list.capacity() * 2;
    const std::uint64_t bytes = static_cast<std::uint64_t>(next) * sizeof(Value);
    if (bytes >= (std::uint64_t{1} << 20) &&
        !pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Working,
                                                        "an ExternalInterface list"))
        return false;
    list.reserve(next);
    return true;
}

}  // namespace external
}  // namespace pennon_core
