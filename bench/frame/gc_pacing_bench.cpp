// Paced incremental collection against stop-the-world collection of the same
// heap: 2 million live arena objects, 1 million short-lived ones allocated per
// simulated second in 60 frames. The stop-the-world approach collects the whole
// heap once a second; the paced one runs the pacer's step after every frame.
// Prints the longest paced slice against one full collection, and the
// collection time per second of play of both. The paced run is done twice: on
// the real clock, and on a manual clock moved by a fixed time per unit of
// collection work, whose figures do not change with the machine's load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <time.h>
#include <vector>

#include "core/frame/gc_paced_arena.hpp"
#include "core/frame/gc_pacer.hpp"
#include "gc/arena.hpp"
#include "platform/clock.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pennon_core::ArenaPacing;
using pennon_core::GcPacer;
using pennon_core::PacerServices;
using pennon_core::ProcessReadings;

struct Node {
    pennon_gc::Gc<Node> next;
    std::int64_t a = 0, b = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(next); }
};
struct Root {
    pennon_gc::Gc<Node> live;  // a chain of the live objects
    std::vector<pennon_gc::Gc<Node>> heads;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(live);
        t.visit(heads);
    }
};

constexpr std::size_t kLive = 2'000'000;
constexpr std::size_t kPerSecond = 1'000'000;
constexpr int kFrames = 60;
constexpr int kSeconds = 8;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The thread's CPU time in ms: on a loaded machine wall time also counts the
// time the thread waited for a CPU.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figures {
    double longest = 0;  // one collection or one paced step
    double per_second = 0;
    std::vector<double> pauses;
    void add(double pause) {
        pauses.push_back(pause);
        longest = std::max(longest, pause);
        per_second += pause;
    }
    double median() { return percentile(0.5); }
    double percentile(double q) {
        std::sort(pauses.begin(), pauses.end());
        return pauses[static_cast<std::size_t>(q * static_cast<double>(pauses.size() - 1))];
    }
    // Steps that ran into their 2 ms budget.
    std::size_t at_budget() const {
        return static_cast<std::size_t>(
            std::count_if(pauses.begin(), pauses.end(), [](double p) { return p >= 1.99; }));
    }
};

std::unique_ptr<pennon_gc::Arena<Root>> make_heap() {
    auto heap = std::make_unique<pennon_gc::Arena<Root>>([](pennon_gc::Mutation&) { return Root{}; });
    auto& arena = *heap;
    for (std::size_t done = 0; done < kLive;) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            for (std::size_t i = 0; i < 100'000 && done < kLive; ++i, ++done) {
                auto n = mc.alloc<Node>();
                n.write(mc).next = root.live;
                root.live = n;
            }
        });
    }
    arena.collect_all();
    return heap;
}

// One frame's short-lived objects: small lists that live for the frame.
void frame_garbage(pennon_gc::Arena<Root>& arena) {
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        pennon_gc::Gc<Node> head;
        for (std::size_t i = 0; i < kPerSecond / kFrames; ++i) {
            auto n = mc.alloc<Node>();
            n.write(mc).next = head;
            head = n;
        }
        root.heads.assign(1, head);
    });
}

// The pacer's view of the arena on a manual clock that moves by a fixed time per
// unit of work: the steps, the budget's cut-offs and the heap come out the same
// on every run, whatever the machine's load.
constexpr double kNsPerUnit = 0.25;
struct Settle {
    void operator()(pennon_gc::Finalization&, Root&) const {}
};
class TimedPacing final : public pennon_core::PacedArena {
public:
    TimedPacing(ArenaPacing<Root, Settle>& inner, pennon_gc::Arena<Root>& arena, pennon_platform::ManualClock& clock)
        : inner_(inner), arena_(arena), clock_(clock) {}
    pennon_gc::CollectionPhase phase() const override { return inner_.phase(); }
    double debt() const override { return inner_.debt(); }
    std::size_t live_objects() const override { return inner_.live_objects(); }
    std::uint64_t cycles_finished() const override { return inner_.cycles_finished(); }
    void add_artificial_debt(double a) override { inner_.add_artificial_debt(a); }
    void sub_artificial_debt(double a) override { inner_.sub_artificial_debt(a); }
    void pay_debt(pennon_gc::StopAt stop) override {
        timed([&] { inner_.pay_debt(stop); });
    }
    bool settle() override {
        bool r = false;
        timed([&] { r = inner_.settle(); });
        return r;
    }
    void begin_sweep() override { inner_.begin_sweep(); }
    void collect_all() override {
        timed([&] { inner_.collect_all(); });
    }

private:
    template <class F>
    void timed(F&& f) {
        const double before = arena_.work_done();
        f();
        const double units = arena_.work_done() - before;
        clock_.advance(std::chrono::nanoseconds(static_cast<std::int64_t>(units * kNsPerUnit)));
    }
    ArenaPacing<Root, Settle>& inner_;
    pennon_gc::Arena<Root>& arena_;
    pennon_platform::ManualClock& clock_;
};

// The paced run's figures.
struct PacedRun {
    Figures wall, cpu, work, clock;  // clock: the manual clock's time per step
    std::uint64_t cycles = 0;
    std::size_t peak = 0;
};

struct Services : PacerServices {
    std::size_t orphan_count() override { return 0; }
    bool memory_is_tight() override { return false; }
    bool memory_is_short() override { return false; }
    std::uint64_t count_owners() override { return 0; }
};

}  // namespace

int main() {
    // Stop the world: one whole collection per simulated second.
    Figures full_wall, full_cpu;
    {
        auto heap = make_heap();
        auto& arena = *heap;
        for (int s = 0; s < kSeconds; ++s) {
            for (int f = 0; f < kFrames; ++f) frame_garbage(arena);
            const auto t0 = Clock::now();
            const double c0 = cpu_ms();
            arena.collect_all();
            const double c1 = cpu_ms();
            const double p = ms(Clock::now() - t0);
            if (s > 0) {
                full_wall.add(p);
                full_cpu.add(c1 - c0);
            }
        }
    }

    // Paced: the pacer's step after every frame, on the real clock and on the
    // manual one.
    auto paced_run = [](bool manual) {
        PacedRun run;
        std::optional<pennon_platform::ManualClock> clock;
        if (manual) clock.emplace();
        auto heap = make_heap();
        auto& arena = *heap;
        ArenaPacing<Root, Settle> paced(arena, Settle{});
        std::optional<TimedPacing> timed;
        if (clock) timed.emplace(paced, arena, *clock);
        pennon_core::PacedArena& stepped = timed ? static_cast<pennon_core::PacedArena&>(*timed) : paced;
        Services services;
        GcPacer pacer;
        const auto c0 = arena.cycles_finished();
        for (int s = 0; s < kSeconds; ++s) {
            for (int f = 0; f < kFrames; ++f) {
                frame_garbage(arena);
                if (s > 0) run.peak = std::max(run.peak, arena.live_objects());
                pacer.frame_ran = true;
                const auto t0 = Clock::now();
                const auto m0 = pennon_platform::now();
                const double c0 = cpu_ms();
                const double w0 = arena.work_done();
                pacer.step(stepped, services, ProcessReadings{});
                const double c1 = cpu_ms();
                const double step = ms(Clock::now() - t0);
                const double mstep = ms(pennon_platform::now() - m0);
                if (s > 0) {
                    run.wall.add(step);
                    run.cpu.add(c1 - c0);
                    run.work.add(arena.work_done() - w0);
                    run.clock.add(mstep);
                }
                if (clock) clock->advance(std::chrono::microseconds(16667));
            }
        }
        run.cycles = arena.cycles_finished() - c0;
        return run;
    };
    PacedRun timed = paced_run(true);
    PacedRun real = paced_run(false);
    auto& paced_wall = real.wall;
    auto& paced_cpu = real.cpu;
    auto& paced_work = real.work;
    std::printf(
        "heap: %zu live objects, %zu allocated per simulated second in %d frames, %d seconds (the first not counted)\n",
        kLive, kPerSecond, kFrames, kSeconds);
    for (auto [name, run] : {std::pair{"manual clock", &timed}, std::pair{"real clock", &real}}) {
        std::printf(
            "paced, %s: %llu cycles, steady-state peak %zu objects = %.2fx the live objects (goal 2x or less)\n", name,
            static_cast<unsigned long long>(run->cycles), run->peak,
            static_cast<double>(run->peak) / static_cast<double>(kLive));
        // Work units (about a byte traced or swept) do not depend on the machine's load.
        std::printf(
            "paced, %s: arena work per step: median %.0f units, 99th percentile %.0f, longest %.0f; %.0f per "
            "second\n",
            name, run->work.median(), run->work.percentile(0.99), run->work.longest,
            run->work.per_second / (kSeconds - 1));
    }
    std::printf(
        "paced, manual clock at %.2f ns a unit (2 ms = %.0f units): longest step %.3f ms, %zu of %zu at the 2 ms "
        "budget\n",
        kNsPerUnit, 2e6 / kNsPerUnit, timed.clock.longest, timed.clock.at_budget(), timed.clock.pauses.size());
    std::printf("paced, real clock: %.3f ns a unit of thread CPU time\n",
                paced_cpu.per_second * 1e6 / paced_work.per_second);
    const double seconds = kSeconds - 1;
    for (auto [name, full, pacedf] :
         {std::tuple{"thread CPU time", &full_cpu, &paced_cpu}, std::tuple{"wall time", &full_wall, &paced_wall}}) {
        std::printf(
            "%s: full collection %.2f ms (median), %.2f ms per second; paced: longest step %.3f ms, %.2f ms per "
            "second\n",
            name, full->median(), full->per_second / seconds, pacedf->longest, pacedf->per_second / seconds);
        std::printf("%s: paced steps: median %.3f ms, 99th percentile %.3f ms, %zu of %zu at the 2 ms budget\n", name,
                    pacedf->median(), pacedf->percentile(0.99), pacedf->at_budget(), pacedf->pauses.size());
        std::printf(
            "%s: longest paced step / full collection = 1/%.1f (goal 1/20 or less); paced / full per second = %.2fx "
            "(goal 1.5x or less)\n",
            name, full->median() / pacedf->longest, pacedf->per_second / full->per_second);
    }
    return 0;
}
