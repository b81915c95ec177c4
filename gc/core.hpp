#pragma once
// The type-independent part of an arena: the object list, colours, the gray
// stack, barriers, pacing and the collection state machine. Arena<Root> wraps
// it with a typed root; users normally see it only through Mutation.
#include "gc/header.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace pennon_gc {

class Finalization;

enum class CollectionPhase : std::uint8_t {
    Sleeping,  // no cycle running
    Marking,   // tracing from the root in budgeted steps
    Marked,    // marking finished, sweeping not begun: the finalisation window
    Sweeping,  // freeing what was not marked, in budgeted steps
};

std::string_view phase_name(CollectionPhase phase) noexcept;

// Where a run of collection work stops early (besides running out of budget).
enum class StopAt : std::uint8_t {
    Marked,      // when marking has finished (the phase is Marked)
    SweepBegun,  // right after sweeping has begun
    Swept,       // when sweeping has finished (the cycle ended)
    Never,       // only the budget stops it; cycles follow one another
};

// The default pacing figures (their values live in core.cpp, so that tuning
// them rebuilds one file).
extern const double kDefaultWakeFactor;
extern const double kDefaultMinWake;
extern const double kDefaultPace;

// Pacing figures, in debt units (roughly bytes of object traced or swept).
struct Pacing {
    // Allocation after a cycle that does not yet cause debt: this share of the
    // bytes that survived it, and at least min_wake bytes.
    double wake_factor = kDefaultWakeFactor;
    double min_wake = kDefaultMinWake;
    // Debt per byte allocated past the wake point.
    double pace = kDefaultPace;
};

class ArenaCore {
public:
    ArenaCore();
    ~ArenaCore();
    ArenaCore(const ArenaCore&) = delete;
    ArenaCore& operator=(const ArenaCore&) = delete;

    // --- allocation (used by Mutation::alloc) ---
    // Objects up to kSmallMax bytes (header included) come from size classes
    // of 16-byte steps carved from pages of the arena's own: a free list per
    // class, else the bump range of the class's newest page. Larger objects
    // come from malloc. The block size follows from the type's size, so a
    // freed block goes back to its class without a lookup.
    GcHeader* allocate_raw(std::size_t payload_size) {
        return static_cast<GcHeader*>(take(sizeof(GcHeader) + payload_size));
    }
    void release_raw(GcHeader* header, std::size_t payload_size) noexcept {
        free_block(header, sizeof(GcHeader) + payload_size);
    }
    // Headerless storage that an arena object owns (a property map's
    // entries), from the same classes: the owner's destructor gives it back
    // with the same size, before the arena ends. Never null.
    void* allocate_storage(std::size_t bytes) { return take(bytes); }
    void release_storage(void* block, std::size_t bytes) noexcept { free_block(block, bytes); }
    // Links a constructed object into the list with the colour of objects
    // made in this phase and counts it (`external`: its outside bytes now).
    // Inline and branch-free: every allocation pays it.
    void adopt(GcHeader* h, const TypeInfo* type, std::size_t external) noexcept {
        h->type = type;
        h->link = head_ | new_colour_;
        head_ = reinterpret_cast<std::uintptr_t>(h);
        ++live_objects_;
        ++allocations_;
        const std::size_t bytes = sizeof(GcHeader) + type->size;
        live_bytes_ += bytes;
        external_bytes_ += external;
        allocated_since_ += bytes + external;
    }

    // --- colours ---
    bool is_marked(const GcHeader* h) const noexcept { return ((h->link ^ epoch_) & GcHeader::kMark) == 0; }
    static bool is_dead(const GcHeader* h) noexcept { return (h->link & GcHeader::kDead) != 0; }
    // Whether a weak handle to h may still be upgraded: its payload exists and
    // it is not already judged dead in this cycle. Once a finalisation window
    // that marked nothing has run, unmarked objects count as dead: finalisers
    // may have dropped their table entries, so they must not come back.
    bool upgradable(const GcHeader* h) const noexcept {
        if (is_dead(h)) return false;
        return (phase_ == Phase::Marking && !finalized_) || phase_ == Phase::Sleeping || is_marked(h);
    }

    // Marks h (strongly) and queues it for tracing when its type holds handles.
    // An object's header and payload count as work once: a leaf's here, a
    // traced object's when it is traced (again, when a barrier re-greys it).
    // Kept a call: inlined into every tracer it grew their units past the
    // compiler's inlining budget, and unrelated calls there stopped being inlined.
    [[gnu::noinline]] void mark(GcHeader* h) noexcept {
        std::uintptr_t l = h->link;
        if (((l ^ epoch_) & GcHeader::kMark) == 0) return;
        l ^= GcHeader::kMark;
        ++marked_;
        const TypeInfo* t = h->type;
        if (t->external) [[unlikely]]
            mark_work_ += t->external(h->payload());
        if (t->trace) {
            l |= GcHeader::kQueued;
            gray_.push(h);
        } else {
            mark_work_ += kHeaderWork + t->size;
        }
        h->link = l;
    }
    // Marking from inside the mark loop: the header is prefetched and marked a
    // few visits later, so that cache misses on fresh objects overlap.
    void mark_deferred(GcHeader* h) noexcept {
        // Most handles a survivor holds name what is marked already (shared
        // names, prototypes): those are passed over here, without a slot.
        if (((h->link ^ epoch_) & GcHeader::kMark) == 0) return;
        __builtin_prefetch(h, 1);
        // The payload's first handles, when they start the next cache line.
        __builtin_prefetch(h + 1, 0);
        GcHeader* old = ring_[ring_pos_];
        ring_[ring_pos_] = h;
        ring_pos_ = (ring_pos_ + 1) & (kRing - 1);
        if (old) mark(old);
    }
    void mark_weak(GcHeader* h) noexcept {
        std::uintptr_t l = h->link;
        if (((l ^ epoch_) & GcHeader::kWeak) != 0) h->link = l ^ GcHeader::kWeak;
    }

    // --- barriers ---
    // h is about to be changed so that it may link other objects: when it was
    // already traced in this cycle it is traced again.
    // (The phase's test inline at every store, the rest apart: outside a
    // marking phase a store costs its caller no call.)
    [[gnu::always_inline]] void backward_barrier(GcHeader* h) noexcept {
        if (phase_ != Phase::Marking) [[likely]]
            return;
        backward_barrier_marking(h);
    }
    [[gnu::noinline]] void backward_barrier_marking(GcHeader* h) noexcept {
        std::uintptr_t l = h->link;
        if (((l ^ epoch_) & GcHeader::kMark) != 0 || (l & GcHeader::kQueued) || !h->type->trace) return;
        h->link = l | GcHeader::kQueued;
        gray_.push(h);
    }
    // Whether h was traced in the running cycle and is not queued to be
    // traced again: a handle stored into it now is seen only if marked.
    bool traced(const GcHeader* h) const noexcept {
        if (phase_ != Phase::Marking) return false;
        const std::uintptr_t l = h->link;
        return ((l ^ epoch_) & GcHeader::kMark) == 0 && !(l & GcHeader::kQueued) && h->type->trace;
    }
    // h is being linked from a place that is not traced again (a root set, a
    // table's side entry): mark it now.
    void forward_barrier(GcHeader* h) noexcept {
        if (phase_ == Phase::Marking) mark(h);
    }
    void weak_barrier(GcHeader* h) noexcept {
        if (phase_ == Phase::Marking) mark_weak(h);
    }
    // The root is about to be changed: when marking, it is traced again.
    void root_barrier() noexcept {
        if (phase_ == Phase::Marking) root_pending_ = true;
    }
    // An ephemeron table was traced in this cycle: sweeping must wait for a
    // finalisation that settles it.
    void note_ephemeron_traced() noexcept { ephemerons_traced_ = true; }
    // A table's side entries changed since the last settling.
    void unsettle() noexcept { settled_ = false; }

    // --- readings ---
    CollectionPhase phase() const noexcept;
    double allocation_debt() const noexcept;
    double artificial_debt() const noexcept { return artificial_; }
    void add_artificial_debt(double amount) noexcept { artificial_ += amount; }
    void sub_artificial_debt(double amount) noexcept { artificial_ -= amount; }
    std::size_t live_objects() const noexcept { return live_objects_; }
    std::size_t allocations() const noexcept { return allocations_; }
    std::size_t live_bytes() const noexcept { return live_bytes_; }
    // Outside memory owned by live objects (gc_external_bytes of each).
    std::size_t external_bytes() const noexcept { return external_bytes_; }
    void external_changed(std::size_t before, std::size_t after) noexcept {
        if (after >= before) {
            external_bytes_ += after - before;
            allocated_since_ += after - before;
        } else {
            external_bytes_ -= before - after;
        }
    }
    std::uint64_t cycles_finished() const noexcept { return cycles_; }
    // Collection work done since the arena was made, in debt units.
    double work_done() const noexcept { return work_done_; }
    std::uint64_t marked_count() const noexcept { return marked_; }
    const Pacing& pacing() const noexcept { return pacing_; }
    void set_pacing(const Pacing& pacing) noexcept { pacing_ = pacing; }
    // Before the first cycle only: what was made so far is the owner's start-up
    // state, which stays reachable; it is taken as having survived a cycle, so
    // the wake point and the debt count from here, as at a cycle's end, and
    // the first cycle does not owe the owner's whole making at once.
    void count_start_up_as_survivors() noexcept;

    // --- work ---
    struct Outcome {
        double work = 0;       // debt units of work done
        bool stopped = false;  // the stopping point was reached
    };
    Outcome work(double budget, StopAt stop);
    void collect_debt(StopAt stop);
    // In Marked only: runs fn in the finalisation window; true when marking is
    // still finished afterwards (nothing new was marked, the root unchanged).
    bool finalize(const std::function<void(Finalization&)>& fn);
    void begin_sweep();
    void finish_cycle();
    void collect_all();
    // Inside mutate, where the mutator has put every handle it still needs in
    // the root or in what `trace_extra` visits (a script machine between two
    // of its actions): finishes the running cycle, or runs a whole one when
    // none is running. Barrier-free state is traced again before marking
    // ends, so nothing marked earlier need have been written through write().
    void collect_at_safe_point(void* ctx, void (*trace_extra)(void*, Tracer&));
    // The same, keeping `keep_from` and every object made before it (those
    // the owner's native frames may hold without saying so) as if the root
    // reached them.
    void collect_at_safe_point(void* ctx, void (*trace_extra)(void*, Tracer&), const GcHeader* keep_from);
    // The object made last (null in an empty arena): with what follows it, the
    // objects made so far, until a sweep frees one of them.
    const GcHeader* newest() const noexcept { return reinterpret_cast<const GcHeader*>(head_ & ~GcHeader::kFlags); }
    bool sweeping() const noexcept { return phase_ == Phase::Sweeping; }
    // Bytes allocated (arena and outside memory) since the last cycle ended.
    double allocated_since() const noexcept { return static_cast<double>(allocated_since_); }

    // --- set up by Arena ---
    void set_root(void* ctx, void (*trace)(void*, class Tracer&)) noexcept {
        root_ctx_ = ctx;
        trace_root_ = trace;
    }
    void set_finalizer(std::function<void(Finalization&)> fn) { finalizer_ = std::move(fn); }
    // Entry guard: mutate and collection never overlap or nest.
    void enter(const char* what);
    void leave() noexcept { busy_ = false; }

    // What marking counts for an object's header, beside its payload's size.
    static constexpr std::size_t kHeaderWork = 16;
#if defined(__SANITIZE_ADDRESS__)
    // Every object from malloc, so that the sanitizer sees each one.
    static constexpr std::size_t kSmallMax = 0;
#else
    static constexpr std::size_t kSmallMax = 1024;
#endif
    static constexpr std::size_t kPageBytes = 64 * 1024;

private:
    enum class Phase : std::uint8_t { Sleeping, Marking, Sweeping };

    // The objects marked and not yet traced. Its growth is apart, so that
    // marking an object (the mark loop's most frequent call) keeps to a few
    // registers.
    class GrayStack {
    public:
        GrayStack() = default;
        GrayStack(const GrayStack&) = delete;
        GrayStack& operator=(const GrayStack&) = delete;
        ~GrayStack() { std::free(base_); }
        bool empty() const noexcept { return top_ == base_; }
        void push(GcHeader* h) noexcept {
            if (top_ == end_) [[unlikely]]
                grow();
            *top_++ = h;
        }
        GcHeader* pop() noexcept { return *--top_; }
        [[gnu::noinline]] void grow() noexcept;

    private:
        GcHeader** base_ = nullptr;
        GcHeader** top_ = nullptr;
        GcHeader** end_ = nullptr;
    };

    struct SizeClass {
        void* free = nullptr;          // freed blocks, linked through their first word
        std::uint8_t* bump = nullptr;  // never-used blocks of the newest page
        std::uint8_t* end = nullptr;
    };
    void* take(std::size_t total) {
        if (total <= kSmallMax) {
            SizeClass& sc = classes_[(total - 1) >> 4];
            if (void* p = sc.free) {
                sc.free = *static_cast<void**>(p);
                return p;
            }
            if (sc.bump != sc.end) {
                void* p = sc.bump;
                sc.bump += ((total + 15) & ~std::size_t{15});
                return p;
            }
        }
        return allocate_slow(total);
    }
    void* allocate_slow(std::size_t total);
    void free_block(void* p, std::size_t total) noexcept {
        if (total <= kSmallMax) {
            SizeClass& sc = classes_[(total - 1) >> 4];
            *static_cast<void**>(p) = sc.free;
            sc.free = p;
        } else {
            std::free(p);
        }
    }

    void recolour() noexcept;
    void start_cycle() noexcept;
    void end_cycle(bool reset_debt) noexcept;
    double trace_root();
    double mark_some(double budget);
    double sweep_some(double budget);
    bool marking_done() const noexcept { return gray_.empty() && !root_pending_; }
    bool flush_ring() noexcept;
    bool run_finalizer(const std::function<void(Finalization&)>& fn);
    double natural_debt() const noexcept;
    double wake_point() const noexcept;

    Phase phase_ = Phase::Sleeping;
    std::uintptr_t epoch_ = 0;  // kMark|kWeak pattern that means "marked" in this cycle
    bool root_pending_ = false;
    bool busy_ = false;
    bool ephemerons_traced_ = false;
    bool settled_ = false;
    bool finalized_ = false;  // a finalisation window judged this cycle's dead
    // The colour bits of an object made now (recolour() after each change of
    // phase, epoch or finalized_): unmarked, except once this cycle's
    // liveness is judged, when the sweep must not free it.
    std::uintptr_t new_colour_ = GcHeader::kMark | GcHeader::kWeak;
    std::uint64_t settled_marks_ = 0;

    SizeClass classes_[kSmallMax / 16 + 1] = {};
    std::vector<void*> pages_;

    std::uintptr_t head_ = 0;               // first object of the list (no flags)
    std::uintptr_t* sweep_prev_ = nullptr;  // link word in front of the next object to sweep
    GrayStack gray_;
    static constexpr unsigned kRing = 16;
    GcHeader* ring_[kRing] = {};
    unsigned ring_pos_ = 0;

    std::size_t live_objects_ = 0;    // objects whose payload exists
    std::size_t allocations_ = 0;     // objects and tombstones
    std::size_t live_bytes_ = 0;      // bytes of all allocations
    std::size_t external_bytes_ = 0;  // outside memory of live payloads
    std::uint64_t marked_ = 0;
    std::uint64_t cycles_ = 0;
    std::size_t mark_work_ = 0;  // debt units of marking ever done

    Pacing pacing_;
    std::size_t allocated_since_ = 0;  // bytes allocated since the last cycle ended
    double worked_since_ = 0;          // work done since the last cycle ended
    double work_done_ = 0;             // work done ever
    double wake_ = kDefaultMinWake;
    double artificial_ = 0;

    void* root_ctx_ = nullptr;
    void (*trace_root_)(void*, Tracer&) = nullptr;
    // What a safe point adds to the root while it collects.
    void* extra_ctx_ = nullptr;
    void (*trace_extra_)(void*, Tracer&) = nullptr;
    const GcHeader* keep_from_ = nullptr;
    std::function<void(Finalization&)> finalizer_;
};

namespace detail {
inline thread_local ArenaCore* entered = nullptr;
}

// The arena whose mutate (or collection) runs on this thread, the innermost;
// null outside. For an object whose outside memory changes where no Mutation
// reaches, such as a string's text made whole as it is read.
inline ArenaCore* entered_arena() noexcept { return detail::entered; }

}  // namespace pennon_gc
