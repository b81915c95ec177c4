#include "gc/core.hpp"

#include "base/panic.hpp"
#include "gc/gc.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace pennon_gc {

// A cycle starts once a tenth of what survived the last one has been
// allocated again: a frame loop's heap then stays under twice its live bytes,
// and a frame's share of the work is set by the pace alone (about 4 units per
// byte it allocated).
const double kDefaultWakeFactor = 0.1;
const double kDefaultMinWake = 64.0 * 1024.0;
const double kDefaultPace = 4.0;

namespace {
constexpr std::uintptr_t kColour = GcHeader::kMark | GcHeader::kWeak;
constexpr double kRootCost = 16;
constexpr double kFinalizeCost = 16;
// A survivor's visit in the sweep (a dependent load and a store of its
// header) takes about as long as marking a small object; counted lower, the
// sweep's debt asks for more time than the marking's and a paced owner falls
// behind on every sweep.
constexpr std::size_t kSurvivorWork = 32;
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(GcHeader));

// Destroys the payload; answers the outside bytes it owned.
std::size_t destroy_payload(GcHeader* h) noexcept { return h->type->destroy ? h->type->destroy(h->payload()) : 0; }

// Pages of arenas that ended, kept for the next arena (up to 64 MiB): memory
// the process has touched once costs far less than fresh pages, as malloc's
// own bins would have kept it.
constexpr std::size_t kPoolPages = 1024;
std::mutex& pool_mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<void*>& pool() {
    static auto* p = new std::vector<void*>;
    return *p;
}

void* take_page() {
    {
        std::lock_guard lock(pool_mutex());
        auto& p = pool();
        if (!p.empty()) {
            void* page = p.back();
            p.pop_back();
            return page;
        }
    }
    return std::malloc(ArenaCore::kPageBytes);
}

void give_pages(std::vector<void*>& pages) noexcept {
    std::size_t kept = 0;
    try {
        std::lock_guard lock(pool_mutex());
        auto& p = pool();
        if (p.size() < kPoolPages) {
            kept = std::min(pages.size(), kPoolPages - p.size());
            if (p.capacity() < kPoolPages) p.reserve(kPoolPages);
            p.insert(p.end(), pages.end() - static_cast<std::ptrdiff_t>(kept), pages.end());
        }
    } catch (...) {
        kept = 0;
    }
    for (std::size_t i = 0; i + kept < pages.size(); ++i) std::free(pages[i]);
}

}  // namespace

std::string_view phase_name(CollectionPhase phase) noexcept {
    switch (phase) {
        case CollectionPhase::Sleeping: return "Sleeping";
        case CollectionPhase::Marking: return "Marking";
        case CollectionPhase::Marked: return "Marked";
        case CollectionPhase::Sweeping: return "Sweeping";
    }
    return "Sleeping";
}

ArenaCore::ArenaCore() { gray_.grow(); }

void ArenaCore::GrayStack::grow() noexcept {
    const std::size_t used = static_cast<std::size_t>(top_ - base_);
    const std::size_t cap = std::max<std::size_t>(4096, 2 * static_cast<std::size_t>(end_ - base_));
    auto* fresh = static_cast<GcHeader**>(std::realloc(base_, cap * sizeof(GcHeader*)));
    if (!fresh) pennon::panic("no memory for the collector's mark stack");
    base_ = fresh;
    top_ = fresh + used;
    end_ = fresh + cap;
}

ArenaCore::~ArenaCore() {
    auto* h = reinterpret_cast<GcHeader*>(head_);
    while (h) {
        GcHeader* next = h->next();
        const std::size_t total = sizeof(GcHeader) + h->type->size;
        if (!is_dead(h)) destroy_payload(h);
        if (total > kSmallMax) std::free(h);
        h = next;
    }
    give_pages(pages_);
}

void* ArenaCore::allocate_slow(std::size_t total) {
    if (total > kSmallMax) {
        void* p = std::malloc(total);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // The class has no free block and its page is used up: a new page.
    const std::size_t block = (total + 15) & ~std::size_t{15};
    auto* page = static_cast<std::uint8_t*>(take_page());
    if (!page) throw std::bad_alloc();
    try {
        pages_.push_back(page);
    } catch (...) {
        std::free(page);
        throw;
    }
    SizeClass& sc = classes_[(total - 1) >> 4];
    sc.bump = page + block;
    sc.end = page + (kPageBytes / block) * block;
    return page;
}

void ArenaCore::recolour() noexcept {
    // Once this cycle's liveness is judged (after a finalisation window, and
    // while sweeping) new objects must not be freed by the sweep: they are
    // born marked, and their colour reads unmarked once the epoch flips.
    const bool born_marked = phase_ == Phase::Sweeping || (phase_ == Phase::Marking && finalized_);
    new_colour_ = born_marked ? (epoch_ & kColour) : (~epoch_ & kColour);
}

CollectionPhase ArenaCore::phase() const noexcept {
    switch (phase_) {
        case Phase::Sleeping: return CollectionPhase::Sleeping;
        case Phase::Marking: return marking_done() ? CollectionPhase::Marked : CollectionPhase::Marking;
        case Phase::Sweeping: return CollectionPhase::Sweeping;
    }
    return CollectionPhase::Sleeping;
}

double ArenaCore::natural_debt() const noexcept {
    const double over = std::max(0.0, static_cast<double>(allocated_since_) - wake_);
    return pacing_.pace * over - worked_since_;
}

// The allocation after a cycle that causes no debt yet.
double ArenaCore::wake_point() const noexcept {
    return std::max(pacing_.min_wake, static_cast<double>(live_bytes_ + external_bytes_) * pacing_.wake_factor);
}

double ArenaCore::allocation_debt() const noexcept {
    if (allocations_ == 0) return 0.0;
    return std::max(0.0, natural_debt() + artificial_);
}

void ArenaCore::enter(const char*) {
    if (busy_) pennon::panic("arena already borrowed");
    busy_ = true;
}

void ArenaCore::start_cycle() noexcept {
    phase_ = Phase::Marking;
    root_pending_ = true;
    ephemerons_traced_ = false;
    settled_ = false;
    finalized_ = false;
    recolour();
}

void ArenaCore::count_start_up_as_survivors() noexcept {
    if (cycles_ != 0 || phase_ != Phase::Sleeping) return;
    allocated_since_ = 0;
    worked_since_ = 0;
    wake_ = wake_point();
}

void ArenaCore::end_cycle(bool reset_debt) noexcept {
    // What was not paid in this cycle stays owed.
    const double leftover = natural_debt() + artificial_;
    epoch_ ^= kColour;
    phase_ = Phase::Sleeping;
    recolour();
    sweep_prev_ = nullptr;
    ++cycles_;
    allocated_since_ = 0;
    worked_since_ = 0;
    wake_ = wake_point();
    artificial_ = reset_debt ? 0.0 : std::max(leftover, 0.0);
}

bool ArenaCore::flush_ring() noexcept {
    bool any = false;
    for (auto& h : ring_) {
        if (h) {
            mark(h);
            h = nullptr;
            any = true;
        }
    }
    return any;
}

double ArenaCore::trace_root() {
    root_pending_ = false;
    const std::size_t before = mark_work_;
    if (trace_root_) {
        Tracer tracer(*this, true);
        trace_root_(root_ctx_, tracer);
        if (trace_extra_) trace_extra_(extra_ctx_, tracer);
        for (const GcHeader* h = keep_from_; h; h = h->next())
            if (!is_dead(h)) mark(const_cast<GcHeader*>(h));
        flush_ring();
    }
    return kRootCost + static_cast<double>(mark_work_ - before);
}

double ArenaCore::mark_some(double budget) {
    Tracer tracer(*this, true);
    const std::size_t start = mark_work_;
    // work < budget, in integers, as the sweep counts it.
    const std::size_t limit = budget >= 1e18 ? SIZE_MAX : budget > 0 ? static_cast<std::size_t>(std::ceil(budget)) : 0;
    while (mark_work_ - start < limit) {
        if (gray_.empty()) {
            if (!flush_ring()) break;
            continue;
        }
        GcHeader* h = gray_.pop();
        h->link &= ~GcHeader::kQueued;
        const TypeInfo* t = h->type;
        mark_work_ += kHeaderWork + t->size;
        t->trace(h->payload(), tracer);
    }
    // Nothing stays deferred between steps: barriers and phase() look at the
    // gray stack alone.
    flush_ring();
    return static_cast<double>(mark_work_ - start);
}

double ArenaCore::sweep_some(double budget) {
    // Both colour bits of a marked object equal these (the epoch's).
    const std::uintptr_t marked = epoch_ & kColour;
    // The walk keeps its figures in integers and the link word in front of
    // the next object in a register (stores to headers could alias the
    // members); the members take them once at the end.
    std::uintptr_t* prev = sweep_prev_;
    // work < budget, in integers: no conversion at every object.
    const std::size_t limit = budget >= 1e18 ? SIZE_MAX : budget > 0 ? static_cast<std::size_t>(std::ceil(budget)) : 0;
    std::size_t work = 0;
    std::size_t destroyed = 0, freed = 0, freed_bytes = 0, external = 0;
    // Dying objects are unlinked by the walk and destroyed and freed a batch
    // at a time: the walk calls nothing and touches few figures, so that
    // they stay in registers.
    static constexpr unsigned kBatch = 32;
    GcHeader* dying[kBatch];
    bool ended = false;
    while (!ended && work < limit) {
        unsigned pending = 0;
        while (work < limit) {
            auto* cur = reinterpret_cast<GcHeader*>(*prev & ~GcHeader::kFlags);
            if (!cur) {
                ended = true;
                break;
            }
            const std::uintptr_t l = cur->link;
            // The walk is a chain of headers far apart: the next one is asked
            // for while this one is settled.
            __builtin_prefetch(reinterpret_cast<const void*>(l & ~GcHeader::kFlags), 1);
            if (((l ^ marked) & GcHeader::kMark) == 0) {
                // Survivor: both colour bits read "marked" now, so "unmarked"
                // once the epoch flips.
                cur->link = (l & ~kColour) | marked;
                prev = &cur->link;
                work += kSurvivorWork;
                continue;
            }
            const std::size_t bytes = sizeof(GcHeader) + cur->type->size;
            if (((l ^ marked) & GcHeader::kWeak) == 0) [[unlikely]] {
                // Only weak handles reach it: the payload dies, the header
                // stays so that their identity cannot be reused.
                std::size_t gone = 0;  // outside bytes the payload owned
                if (!(l & GcHeader::kDead)) {
                    if (cur->type->destroy) gone = cur->type->destroy(cur->payload());
                    ++destroyed;
                }
                external += gone;
                cur->link = (l & ~kColour) | marked | GcHeader::kDead;
                prev = &cur->link;
                work += kSurvivorWork + (l & GcHeader::kDead ? 0 : bytes - sizeof(GcHeader) + gone);
                continue;
            }
            *prev = (*prev & GcHeader::kFlags) | (l & ~GcHeader::kFlags);
            freed_bytes += bytes;
            work += bytes;
            if (l & GcHeader::kDead) [[unlikely]] {
                // A tombstone no weak handle reaches any more.
                ++freed;
                free_block(cur, bytes);
                continue;
            }
            dying[pending] = cur;
            if (++pending == kBatch) break;
        }
        for (unsigned i = 0; i < pending; ++i) {
            GcHeader* h = dying[i];
            const TypeInfo* t = h->type;
            const std::size_t gone = t->destroy ? t->destroy(h->payload()) : 0;
            external += gone;
            work += gone;
            free_block(h, sizeof(GcHeader) + t->size);
        }
        destroyed += pending;
        freed += pending;
    }
    external_bytes_ -= external;
    live_objects_ -= destroyed;
    allocations_ -= freed;
    live_bytes_ -= freed_bytes;
    sweep_prev_ = ended ? nullptr : prev;
    return static_cast<double>(work) + (ended ? 1.0 : 0.0);
}

bool ArenaCore::run_finalizer(const std::function<void(Finalization&)>& fn) {
    // Tables changed inside fn call unsettle() and so ask for another round.
    settled_ = true;
    const std::uint64_t before = marked_;
    try {
        Finalization fc(*this);
        fn(fc);
    } catch (...) {
        settled_ = false;
        throw;
    }
    // Anything marked here (even an object without handles, which leaves the
    // gray stack empty) may be a table's key whose value is not settled yet:
    // the window comes again.
    if (marked_ != before) {
        settled_ = false;
        return false;
    }
    // A window that marked nothing has judged every unmarked object dead
    // (finalisers may have dropped what refers to them).
    finalized_ = true;
    recolour();
    if (marking_done() && settled_) {
        settled_marks_ = marked_;
        return true;
    }
    settled_ = false;
    return false;
}

bool ArenaCore::finalize(const std::function<void(Finalization&)>& fn) {
    if (phase() != CollectionPhase::Marked) pennon::panic("Finalisation needs marking to be finished");
    return run_finalizer(fn);
}

void ArenaCore::begin_sweep() {
    if (phase() != CollectionPhase::Marked) pennon::panic("Sweeping can only begin once marking has finished");
    if (ephemerons_traced_ && !(settled_ && settled_marks_ == marked_))
        pennon::panic("Ephemeron tables were traced in this cycle but not settled before sweeping");
    phase_ = Phase::Sweeping;
    recolour();
    sweep_prev_ = &head_;
}

ArenaCore::Outcome ArenaCore::work(double budget, StopAt stop) {
    Outcome out;
    auto spend = [&](double w) {
        out.work += w;
        worked_since_ += w;
        work_done_ += w;
    };
    if (stop == StopAt::Marked && phase() == CollectionPhase::Marked) {
        out.stopped = true;
        return out;
    }
    while (out.work < budget) {
        switch (phase_) {
            case Phase::Sleeping: start_cycle(); break;
            case Phase::Marking:
                // The root is traced again only once the gray stack is empty:
                // what the mutator dropped from it in between is not kept.
                if (!gray_.empty()) {
                    spend(mark_some(budget - out.work));
                    break;
                }
                if (root_pending_) {
                    spend(trace_root());
                    break;
                }
                if (stop == StopAt::Marked) {
                    out.stopped = true;
                    return out;
                }
                if (finalizer_) {
                    spend(kFinalizeCost);
                    if (!run_finalizer(finalizer_)) break;
                }
                begin_sweep();
                if (stop == StopAt::SweepBegun) {
                    out.stopped = true;
                    return out;
                }
                break;
            case Phase::Sweeping:
                spend(sweep_some(budget - out.work));
                if (sweep_prev_ == nullptr) end_cycle(false);  // after the work is counted
                if (phase_ == Phase::Sleeping && stop == StopAt::Swept) {
                    out.stopped = true;
                    return out;
                }
                break;
        }
    }
    return out;
}

void ArenaCore::collect_debt(StopAt stop) {
    const double debt = allocation_debt();
    if (debt > 0) work(debt, stop);
}

void ArenaCore::finish_cycle() {
    if (phase_ == Phase::Sleeping) return;
    work(1e300, StopAt::Swept);
}

void ArenaCore::collect_all() {
    finish_cycle();
    work(1e300, StopAt::Swept);
    artificial_ = 0;
}

void ArenaCore::collect_at_safe_point(void* ctx, void (*trace_extra)(void*, Tracer&)) {
    collect_at_safe_point(ctx, trace_extra, nullptr);
}

void ArenaCore::collect_at_safe_point(void* ctx, void (*trace_extra)(void*, Tracer&), const GcHeader* keep_from) {
    if (!busy_) pennon::panic("A safe point collects only inside mutate");
    struct Extra {
        ArenaCore& core;
        ~Extra() {
            core.extra_ctx_ = nullptr;
            core.trace_extra_ = nullptr;
            core.keep_from_ = nullptr;
        }
    } extra{*this};
    extra_ctx_ = ctx;
    trace_extra_ = trace_extra;
    keep_from_ = keep_from;
    // The root and the extra state changed without barriers since they were
    // last traced.
    if (phase_ == Phase::Marking) root_pending_ = true;
    work(1e300, StopAt::Swept);
}

}  // namespace pennon_gc
