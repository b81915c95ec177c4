#pragma once
// The mutator's vocabulary: handles (Gc, GcWeak, GcErased), the Tracer that
// collectable types visit their handles with, and the Mutation context that
// allocates and writes.
//
// A type is collectable when it has `void trace(pennon_gc::Tracer&) const`
// visiting every Gc/GcWeak it holds (tracer.visit(field)), or declares
// `static constexpr bool gc_leaf = true;` when it holds none. Objects are not
// moved; the payload follows a 16-byte header whose first word points at one
// static TypeInfo per type (no C++ virtual base is needed).
#include "gc/core.hpp"
#include "gc/header.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace pennon_gc {

template <class T>
class Gc;
template <class T>
class GcWeak;
class GcErased;
class Mutation;
class Finalization;

// --- which types may be traced ---

template <class T>
concept HasTrace = requires(const T& value, Tracer& tracer) {
    value.trace(tracer);
};

// Types that hold no handles. Specialise for outside types that are allocated
// directly (Gc<std::string> and the like).
template <class T>
struct leaf_type : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T>> {};
template <class T>
requires requires { T::gc_leaf; }
struct leaf_type<T> : std::bool_constant<T::gc_leaf> {};
template <class C, class Tr, class A>
struct leaf_type<std::basic_string<C, Tr, A>> : std::true_type {};

template <class T>
struct traceable : std::bool_constant<HasTrace<T> || leaf_type<T>::value> {};
template <class T>
struct traceable<Gc<T>> : std::true_type {};
template <class T>
struct traceable<GcWeak<T>> : std::true_type {};
template <>
struct traceable<GcErased> : std::true_type {};
template <class T, class A>
struct traceable<std::vector<T, A>> : traceable<T> {};
template <class T, class A>
struct traceable<std::deque<T, A>> : traceable<T> {};
template <class T, std::size_t N>
struct traceable<std::array<T, N>> : traceable<T> {};
template <class T>
struct traceable<std::optional<T>> : traceable<T> {};
template <class A, class B>
struct traceable<std::pair<A, B>> : std::bool_constant<traceable<A>::value && traceable<B>::value> {};
template <class K, class V, class C, class A>
struct traceable<std::map<K, V, C, A>> : std::bool_constant<traceable<K>::value && traceable<V>::value> {};
template <class K, class V, class H, class E, class A>
struct traceable<std::unordered_map<K, V, H, E, A>> : std::bool_constant<traceable<K>::value && traceable<V>::value> {};
template <class... Ts>
struct traceable<std::variant<Ts...>> : std::bool_constant<(traceable<Ts>::value && ...)> {};

template <class T>
concept Traceable = traceable<std::remove_cvref_t<T>>::value;

// --- handles ---

// A type-erased strong handle: compared and hashed by identity.
class GcErased {
public:
    constexpr GcErased() noexcept = default;
    explicit GcErased(GcHeader* header) noexcept : header_(header) {}
    explicit operator bool() const noexcept { return header_ != nullptr; }
    GcHeader* header() const noexcept { return header_; }
    const void* payload() const noexcept { return header_ ? header_->payload() : nullptr; }
    // The caller knows the object's real type.
    template <class T>
    Gc<T> downcast_unchecked() const noexcept;
    static bool ptr_eq(GcErased a, GcErased b) noexcept { return a.header_ == b.header_; }
    friend bool operator==(GcErased a, GcErased b) noexcept { return a.header_ == b.header_; }

private:
    GcHeader* header_ = nullptr;
};

[[noreturn]] void base_not_first();

// A strong handle to an arena object. Copyable, compared by identity, hashed by
// address. Gives const access; `write(mc)` applies the write barrier and gives
// mutable access for the rest of the current mutate call. May be null
// (default-constructed).
template <class T>
class Gc {
public:
    using element_type = T;

    constexpr Gc() noexcept = default;
    constexpr Gc(std::nullptr_t) noexcept {}
    // A handle to a derived object as a handle to its base. The base must sit
    // at the start of the object (the header is found from the address).
    template <class D>
    requires(std::is_base_of_v<T, D> && !std::is_same_v<T, D>) Gc(Gc<D> derived) : ptr_(derived.ptr_) {
        if (static_cast<const void*>(ptr_) != static_cast<const void*>(derived.ptr_)) base_not_first();
    }

    // Allocates a new object in the arena (same as mc.alloc<T>(args...)).
    template <class... Args>
    static Gc make(Mutation& mc, Args&&... args);
    // The handle of an object given its payload address (e.g. `this` inside a
    // method); p must be an arena object of exactly this type.
    static Gc from_ptr(const T* p) noexcept { return Gc(const_cast<T*>(p)); }

    const T& operator*() const noexcept { return *ptr_; }
    const T* operator->() const noexcept { return ptr_; }
    const T* get() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    // Write barrier, then mutable access. Every change that stores a handle
    // (strong or weak) into this object must go through here.
    T& write(Mutation& mc) const;
    // Mutable access for a change whose only new handles are those `stored`
    // holds (an element put into a container): when this object was already
    // traced, they are marked instead of the object traced again, so a store
    // into a large container costs the same as into a small one.
    template <class V>
    T& write_storing(Mutation& mc, const V& stored) const;

    GcWeak<T> downgrade() const noexcept;
    GcErased erase() const noexcept { return GcErased(ptr_ ? GcHeader::of(ptr_) : nullptr); }
    GcHeader* header() const noexcept { return ptr_ ? GcHeader::of(ptr_) : nullptr; }

    static bool ptr_eq(Gc a, Gc b) noexcept { return a.ptr_ == b.ptr_; }
    friend bool operator==(Gc a, Gc b) noexcept { return a.ptr_ == b.ptr_; }
    friend bool operator==(Gc a, std::nullptr_t) noexcept { return a.ptr_ == nullptr; }

private:
    explicit Gc(T* p) noexcept : ptr_(p) {}
    template <class U>
    friend class Gc;
    friend class Mutation;
    friend class GcErased;
    template <class U>
    friend class GcWeak;
    T* ptr_ = nullptr;
};

// A weak handle: does not keep its target alive, but keeps the target's header
// (and so its address) reserved while the handle itself is reachable, so two
// weak handles are equal exactly when they name the same object.
template <class T>
class GcWeak {
public:
    constexpr GcWeak() noexcept = default;

    // The strong handle while the target lives; null once it died, once a
    // finalisation window of the running cycle found it unmarked, or while
    // sweeping when the sweep is about to free it.
    Gc<T> upgrade(const Mutation& mc) const noexcept;
    // In the finalisation window: the target was not marked (it dies in this
    // cycle unless resurrected), or died before.
    bool is_dead(const Finalization& fc) const noexcept;

    explicit operator bool() const noexcept { return header_ != nullptr; }
    GcHeader* header() const noexcept { return header_; }
    const void* address() const noexcept { return header_ ? header_->payload() : nullptr; }
    static bool ptr_eq(const GcWeak& a, const GcWeak& b) noexcept { return a.header_ == b.header_; }
    friend bool operator==(const GcWeak& a, const GcWeak& b) noexcept { return a.header_ == b.header_; }
    // Whether this weak handle names the object g.
    bool refers_to(Gc<T> g) const noexcept { return header_ == g.header(); }

private:
    explicit GcWeak(GcHeader* h) noexcept : header_(h) {}
    friend class Gc<T>;
    GcHeader* header_ = nullptr;
};

// --- tracing ---

class Tracer {
public:
    explicit Tracer(ArenaCore& core, bool deferred = false) noexcept : core_(&core), deferred_(deferred) {}

    template <class T>
    void visit(const Gc<T>& g) noexcept {
        if (g.get()) strong(GcHeader::of(g.get()));
    }
    template <class T>
    void visit(const GcWeak<T>& w) noexcept {
        if (w.header()) core_->mark_weak(w.header());
    }
    void visit(GcErased g) noexcept {
        if (g.header()) strong(g.header());
    }
    template <class T>
    requires(HasTrace<T>) void visit(const T& value) { value.trace(*this); }
    template <class T>
    requires(!HasTrace<T> && leaf_type<T>::value) void visit(const T&) noexcept {}
    template <class T, class A>
    void visit(const std::vector<T, A>& v) {
        for (const auto& e : v) visit(e);
    }
    template <class T, class A>
    void visit(const std::deque<T, A>& v) {
        for (const auto& e : v) visit(e);
    }
    template <class T, std::size_t N>
    void visit(const std::array<T, N>& v) {
        for (const auto& e : v) visit(e);
    }
    template <class T>
    void visit(const std::optional<T>& v) {
        if (v) visit(*v);
    }
    template <class A, class B>
    void visit(const std::pair<A, B>& v) {
        visit(v.first);
        visit(v.second);
    }
    template <class K, class V, class C, class A>
    void visit(const std::map<K, V, C, A>& m) {
        for (const auto& [k, v] : m) {
            visit(k);
            visit(v);
        }
    }
    template <class K, class V, class H, class E, class A>
    void visit(const std::unordered_map<K, V, H, E, A>& m) {
        for (const auto& [k, v] : m) {
            visit(k);
            visit(v);
        }
    }
    template <class... Ts>
    void visit(const std::variant<Ts...>& v) {
        std::visit([this](const auto& e) { visit(e); }, v);
    }

    // Called by ephemeron tables from their trace.
    void note_ephemeron_table() noexcept { core_->note_ephemeron_traced(); }
    ArenaCore& core() const noexcept { return *core_; }

private:
    void strong(GcHeader* h) noexcept {
        if (deferred_) {
            core_->mark_deferred(h);
        } else {
            core_->mark(h);
        }
    }
    ArenaCore* core_;
    bool deferred_;
};

// Through the tracer, so that an arena object that is a standard container
// (Gc<std::vector<Scope>>) has its elements visited as a member's would be.
template <class T>
void trace_thunk(const void* payload, Tracer& tracer) {
    tracer.visit(*static_cast<const T*>(payload));
}
// Whether tracing a value can reach a handle: types with their own trace,
// handles, and standard containers of such.
template <class T>
struct holds_handles : std::bool_constant<HasTrace<T> && !leaf_type<T>::value> {};
template <class T>
struct holds_handles<Gc<T>> : std::true_type {};
template <class T>
struct holds_handles<GcWeak<T>> : std::true_type {};
template <>
struct holds_handles<GcErased> : std::true_type {};
template <class T, class A>
struct holds_handles<std::vector<T, A>> : holds_handles<T> {};
template <class T, class A>
struct holds_handles<std::deque<T, A>> : holds_handles<T> {};
template <class T, std::size_t N>
struct holds_handles<std::array<T, N>> : holds_handles<T> {};
template <class T>
struct holds_handles<std::optional<T>> : holds_handles<T> {};
template <class A, class B>
struct holds_handles<std::pair<A, B>> : std::bool_constant<holds_handles<A>::value || holds_handles<B>::value> {};
template <class K, class V, class C, class A>
struct holds_handles<std::map<K, V, C, A>> : std::bool_constant<holds_handles<K>::value || holds_handles<V>::value> {};
template <class K, class V, class H, class E, class A>
struct holds_handles<std::unordered_map<K, V, H, E, A>>
    : std::bool_constant<holds_handles<K>::value || holds_handles<V>::value> {};
template <class... Ts>
struct holds_handles<std::variant<Ts...>> : std::bool_constant<(holds_handles<Ts>::value || ...)> {};

template <class T>
constexpr auto trace_fn_of() noexcept -> void (*)(const void*, Tracer&) {
    if constexpr (holds_handles<T>::value) {
        return &trace_thunk<T>;
    } else {
        return nullptr;
    }
}

// Types that own memory outside the arena (text, pixels, byte arrays, vector
// storage) declare `std::size_t gc_external_bytes() const noexcept`, so that
// the collector's pacing sees that memory too.
template <class T>
concept HasExternal = requires(const T& value) {
    { value.gc_external_bytes() }
    noexcept->std::convertible_to<std::size_t>;
};

template <class T>
std::size_t external_thunk(const void* payload) noexcept {
    return static_cast<const T*>(payload)->gc_external_bytes();
}

template <class T>
constexpr auto external_fn_of() noexcept -> std::size_t (*)(const void*) noexcept {
    if constexpr (HasExternal<T>) {
        return &external_thunk<T>;
    } else {
        return nullptr;
    }
}

// The sweep's one call for a dying object: its outside bytes, then its
// destructor.
template <class T>
std::size_t destroy_thunk(void* payload) noexcept {
    std::size_t external = 0;
    if constexpr (HasExternal<T>) external = static_cast<const T*>(payload)->gc_external_bytes();
    static_cast<T*>(payload)->~T();
    return external;
}

template <class T>
inline constexpr TypeInfo type_info_of{
    trace_fn_of<T>(),
    std::is_trivially_destructible_v<T> && !HasExternal<T> ? nullptr : &destroy_thunk<T>,
    external_fn_of<T>(),
    static_cast<std::uint32_t>(sizeof(T)),
};

// --- mutation ---

// Handed to the body of Arena::mutate: allocation, barriers and phase queries.
// Collection never runs while a Mutation exists.
class Mutation {
public:
    explicit Mutation(ArenaCore& core) noexcept : core_(&core) {}
    Mutation(const Mutation&) = delete;
    Mutation& operator=(const Mutation&) = delete;

    template <class T, class... Args>
    Gc<T> alloc(Args&&... args) {
        static_assert(Traceable<T>, "arena types need `void trace(Tracer&) const` or `gc_leaf`");
        static_assert(alignof(T) <= alignof(GcHeader), "arena objects are at most 16-byte aligned");
        static_assert(sizeof(T) < (std::size_t{1} << 32));
        GcHeader* h = core_->allocate_raw(sizeof(T));
        T* p;
        try {
            p = ::new (h->payload()) T(std::forward<Args>(args)...);
        } catch (...) {
            core_->release_raw(h, sizeof(T));
            throw;
        }
        std::size_t external = 0;
        if constexpr (HasExternal<T>) external = p->gc_external_bytes();
        core_->adopt(h, &type_info_of<T>, external);
        return Gc<T>(p);
    }

    // An object's gc_external_bytes() changed from `before` to `after` (a
    // byte array or vector grew or shrank its storage): the pacing counts the
    // growth as allocation. Objects report their size at allocation and when
    // swept by themselves; only changes in between are told here.
    void external_changed(std::size_t before, std::size_t after) noexcept { core_->external_changed(before, after); }

    CollectionPhase phase() const noexcept { return core_->phase(); }
    // Marked in the running cycle (in Sweeping: not about to be freed).
    bool is_marked(GcErased g) const noexcept { return g && core_->is_marked(g.header()); }
    template <class T>
    bool is_marked(Gc<T> g) const noexcept {
        return g && core_->is_marked(g.header());
    }
    template <class T>
    bool is_marked(const GcWeak<T>& w) const noexcept {
        return w.header() && !ArenaCore::is_dead(w.header()) && core_->is_marked(w.header());
    }
    // For containers that keep handles outside traced objects.
    void forward_barrier(GcErased g) const noexcept {
        if (g) core_->forward_barrier(g.header());
    }
    void backward_barrier(GcErased g) const noexcept {
        if (g) core_->backward_barrier(g.header());
    }
    ArenaCore& core() const noexcept { return *core_; }

protected:
    ArenaCore* core_;
};

// Handed to finalisation callbacks, in the window between the end of marking
// and the start of sweeping. Objects not marked now die in this cycle unless
// marked here; marking anything (or changing the root) sends the arena back to
// marking, and the window comes again once marking is finished.
class Finalization : public Mutation {
public:
    explicit Finalization(ArenaCore& core) noexcept : Mutation(core), tracer_(core) {}

    template <class T>
    bool is_dead(const GcWeak<T>& w) const noexcept {
        return !is_marked(w);
    }
    // Keeps g alive through this cycle (and everything it reaches).
    template <class T>
    void mark(Gc<T> g) noexcept {
        tracer_.visit(g);
    }
    void mark(GcErased g) noexcept { tracer_.visit(g); }
    // Marks every handle a value holds.
    template <Traceable V>
    void mark_value(const V& value) {
        tracer_.visit(value);
    }
    // A strong handle to a weak target that is about to die, keeping it alive.
    template <class T>
    Gc<T> resurrect(const GcWeak<T>& w) noexcept {
        if (!w || ArenaCore::is_dead(w.header())) return {};
        core_->mark(w.header());
        return GcErased(w.header()).template downcast_unchecked<T>();
    }
    // The target of a weak handle, for looking at it while it is about to die;
    // valid only during this finalisation callback (never store it).
    template <class T>
    const T* observe(const GcWeak<T>& w) const noexcept {
        if (!w || ArenaCore::is_dead(w.header())) return nullptr;
        return static_cast<const T*>(w.header()->payload());
    }
    // Call after storing new links into the root during finalisation (objects
    // stored there must have been marked, e.g. through resurrect).
    void root_changed() noexcept { core_->root_barrier(); }
    std::uint64_t marked_count() const noexcept { return core_->marked_count(); }
    Tracer& tracer() noexcept { return tracer_; }

private:
    Tracer tracer_;
};

// --- definitions that need Mutation ---

template <class T>
Gc<T> GcErased::downcast_unchecked() const noexcept {
    return Gc<T>::from_ptr(static_cast<const T*>(payload()));
}

template <class T>
template <class... Args>
Gc<T> Gc<T>::make(Mutation& mc, Args&&... args) {
    return mc.template alloc<T>(std::forward<Args>(args)...);
}

template <class T>
T& Gc<T>::write(Mutation& mc) const {
    mc.core().backward_barrier(GcHeader::of(ptr_));
    return *ptr_;
}

template <class T>
template <class V>
T& Gc<T>::write_storing(Mutation& mc, const V& stored) const {
    if (mc.core().traced(GcHeader::of(ptr_))) {
        Tracer tracer(mc.core());
        tracer.visit(stored);
    }
    return *ptr_;
}

template <class T>
GcWeak<T> Gc<T>::downgrade() const noexcept {
    return GcWeak<T>(header());
}

template <class T>
Gc<T> GcWeak<T>::upgrade(const Mutation& mc) const noexcept {
    if (!header_ || !mc.core().upgradable(header_)) return {};
    return Gc<T>(static_cast<T*>(header_->payload()));
}

template <class T>
bool GcWeak<T>::is_dead(const Finalization& fc) const noexcept {
    return fc.is_dead(*this);
}

// 64-bit FNV-1a over the eight bytes of an address (little-endian order).
inline std::uint64_t fnv1a_address(const void* p) noexcept {
    std::uint64_t a = reinterpret_cast<std::uintptr_t>(p);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < 8; ++i) {
        h ^= (a >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace pennon_gc

template <class T>
struct std::hash<pennon_gc::Gc<T>> {
    std::size_t operator()(const pennon_gc::Gc<T>& g) const noexcept { return std::hash<const void*>{}(g.get()); }
};
template <class T>
struct std::hash<pennon_gc::GcWeak<T>> {
    std::size_t operator()(const pennon_gc::GcWeak<T>& w) const noexcept {
        return std::hash<const void*>{}(w.header());
    }
};
template <>
struct std::hash<pennon_gc::GcErased> {
    std::size_t operator()(const pennon_gc::GcErased& g) const noexcept { return std::hash<const void*>{}(g.header()); }
};
