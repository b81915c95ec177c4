/*
 * Checks the process-wide CPU budget that makes jobs wait for tokens. Once init_for_machine(2) has
 * put it in force, Tokens takes a share when built and returns it when destroyed, while
 * ScriptsScope lowers the allowance from 2 to 1 for its lifetime. Each scenario gathers its
 * complaints in a string, and an empty one means success.
 */
#include "render/cpu_budget.hpp"

#include "memory_test_support.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pennon_render::cpu_budget {
namespace {

using namespace std::chrono_literals;

// The budget is process-wide and set once, so every scenario runs in a child.
std::string scenario(const std::function<std::string()>& body) { return test::in_child(body); }

// Whether a job taking `n` tokens on another thread got them within `wait`.
bool taken_within(std::size_t n, std::chrono::milliseconds wait, std::thread& thread, std::atomic<bool>& got,
                  std::atomic<bool>& release) {
    // The thread uses got and release by reference and holds its tokens until release is true. The
    // caller must set release and join before either goes out of scope.
    thread = std::thread([&got, &release, n] {
        Tokens tokens(n);
        got = true;
        while (!release.load()) std::this_thread::sleep_for(1ms);
    });
    // Sleeps the full wait even if the tokens come at once, so false means the job was still
    // waiting at the end.
    std::this_thread::sleep_for(wait);
    return got.load();
}

TEST(CpuBudget, OffOnOtherMachines) {
    for (std::size_t cpus : {1u, 3u, 8u}) {
        std::string error = scenario([cpus]() -> std::string {
            if (init_for_machine(cpus)) return "budget put in force";
            std::string e;
            {
                ScriptsScope scripts;
                if (BUDGET.scripts_running.load()) e += "flag set; ";
                Tokens a(1), b(1), c(5);
                if (a.held() + b.held() + c.held() != 0) e += "tokens counted; ";
                // With no budget in force a request passes in full: granted() is the 5 asked for,
                // while held() stays 0 and nothing is counted.
                if (c.granted() != 5) e += "threads limited; ";
            }
            return e;
        });
        EXPECT_EQ(error, "") << cpus;
    }
}

TEST(CpuBudget, ScriptsLeaveACpu) {
    std::string error = scenario([]() -> std::string {
        if (!init_for_machine(2)) return "not in force";
        std::string e;
        // Outside script work both jobs run at once.
        {
            Tokens first(1);
            std::thread t;
            std::atomic<bool> got{false}, release{false};
            if (!taken_within(1, 50ms, t, got, release)) e += "second job waited outside scripts; ";
            release = true;
            t.join();
        }
        // While a tick runs, the second job waits for the first's token.
        {
            ScriptsScope tick;
            std::thread t;
            std::atomic<bool> got{false}, release{false};
            {
                Tokens first(1);
                // The allowance is 1 during the tick and first holds it. Leaving this block
                // returns the token and lets the waiting thread go on.
                if (taken_within(1, 50ms, t, got, release)) e += "second job ran during scripts; ";
            }
            // Polls for about a second at most (200 times 5 ms), as the moment the waiter wakes
            // isn't fixed.
            for (int i = 0; i < 200 && !got.load(); ++i) std::this_thread::sleep_for(5ms);
            if (!got.load()) e += "second job never ran; ";
            release = true;
            t.join();
        }
        if (BUDGET.in_use.load() != 0) e += "tokens left; ";
        // A second init changes nothing and says nothing.
        BUDGET.init(4);
        if (BUDGET.cpus.load() != 2) e += "cpus changed; ";
        return e;
    });
    EXPECT_EQ(error, "");
}

TEST(CpuBudget, NestedScriptWork) {
    std::string error = scenario([]() -> std::string {
        init_for_machine(2);
        std::string e;
        {
            ScriptsScope tick;
            {
                // This scope ends while the tick is still open. If its destructor cleared the
                // flag, jobs would get the second CPU back mid-tick.
                ScriptsScope render;
            }
            if (!BUDGET.scripts_running.load()) e += "cleared by the inner render; ";
            if (BUDGET.allowance() != 1) e += "allowance during scripts; ";
        }
        if (BUDGET.scripts_running.load()) e += "still set after the tick; ";
        if (BUDGET.allowance() != 2) e += "allowance after scripts; ";
        return e;
    });
    EXPECT_EQ(error, "");
}

// A filter wanting several tokens never takes more than the allowance, and its
// tokens come back when its work throws.
TEST(CpuBudget, WideFiltersStayWithinTheAllowance) {
    std::string error = scenario([]() -> std::string {
        init_for_machine(2);
        std::string e;
        {
            // A request for 3 is cut to the allowance of 2; waiting for all 3 would block forever.
            Tokens wide(3);
            if (wide.granted() != 2 || BUDGET.in_use.load() != 2) e += fmt::format("took {}; ", BUDGET.in_use.load());
        }
        {
            std::thread t;
            std::atomic<bool> got{false}, release{true};
            {
                // One token in use, allowance 2: a wide filter waits instead of overshooting.
                Tokens one(1);
                // The request is cut to 2, and 1 + 2 is over the allowance, so it waits. Settling
                // for the one free token would also set got and fail here.
                if (taken_within(3, 50ms, t, got, release)) e += "wide filter overshot; ";
            }
            t.join();
            if (!got.load()) e += "wide filter never ran; ";
        }
        for (int i = 0; i < 200 && BUDGET.in_use.load() != 0; ++i) std::this_thread::sleep_for(5ms);

        std::atomic<std::size_t> most{0};
        std::atomic<bool> stop{false};
        std::thread watch([&] {
            while (!stop.load()) {
                std::size_t now = BUDGET.in_use.load();
                std::size_t seen = most.load();
                // A failed exchange reloads seen, so the loop ends once the stored maximum is at
                // least now.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
            }
        });
        std::vector<std::thread> workers;
        std::atomic<int> thrown{0};
        for (int w = 0; w < 6; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 0; i < 300; ++i) {
                    try {
                        Tokens tokens(1 + (w + i) % 3);
                        // Thrown after the tokens are taken, so unwinding has to return them. i =
                        // 0, 7, ... 294 makes 43 throws per worker, 258 in all.
                        if (i % 7 == 0) throw std::runtime_error("filter failed");
                    } catch (const std::runtime_error&) {
                        thrown.fetch_add(1);
                    }
                }
            });
        }
        {
            // The tick cuts the allowance to 1, but tokens taken earlier stay held, so the peak is
            // checked against 2.
            ScriptsScope tick;
            std::this_thread::sleep_for(5ms);
        }
        for (auto& t : workers) t.join();
        // Stopped after the workers are done, so the watcher covers their whole run, and joined
        // before most is read.
        stop = true;
        watch.join();
        if (most.load() > 2) e += fmt::format("{} tokens in use at once; ", most.load());
        if (BUDGET.in_use.load() != 0) e += fmt::format("{} tokens never given back; ", BUDGET.in_use.load());
        if (thrown.load() == 0) e += "nothing thrown; ";
        return e;
    });
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace pennon_render::cpu_budget
