#include "memory/cpu_budget.hpp"

#include "memory_test_support.hpp"
#include "testlib/wait/eventually.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pennon_memory::cpu_budget {
namespace {

using namespace std::chrono_literals;

// The budget is process-wide and set once, so every scenario runs in a child.
std::string scenario(const std::function<std::string()>& body) { return test::in_child(body); }

using pennon_testlib::eventually;

// A job taking `n` tokens on another thread while the test holds tokens of its
// own; it notes whether it got them before the test let its own go.
struct Job {
    std::atomic<bool> test_let_go{false};
    std::atomic<int> got{0};  // 0 not yet, 1 while the test held its tokens, 2 after
    std::thread thread;

    void start(std::size_t n) {
        thread = std::thread([this, n] {
            Tokens tokens(n);
            got = test_let_go.load() ? 2 : 1;
        });
    }
};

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
            Job job;
            {
                Tokens first(1);
                job.start(1);
                if (!eventually([&] { return job.got.load() != 0; })) e += "second job waited outside scripts; ";
                job.test_let_go = true;
            }
            job.thread.join();
            if (job.got.load() != 1) e += "second job waited for the first; ";
        }
        // While a tick runs, the second job waits for the first's token.
        {
            ScriptsScope tick;
            Job job;
            {
                Tokens first(1);
                if (try_take_one()) {
                    give_back(1);
                    e += "a token free during scripts; ";
                }
                const std::uint64_t waits = waits_begun();
                job.start(1);
                if (!eventually([&] { return waits_begun() > waits; })) e += "second job never waited; ";
                job.test_let_go = true;
            }
            job.thread.join();
            if (job.got.load() != 2) e += "second job ran during scripts; ";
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
            { ScriptsScope render; }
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
            Tokens wide(3);
            if (wide.granted() != 2 || BUDGET.in_use.load() != 2) e += fmt::format("took {}; ", BUDGET.in_use.load());
        }
        {
            Job job;
            {
                // One token in use, allowance 2: a wide filter waits instead of overshooting.
                Tokens one(1);
                const std::uint64_t waits = waits_begun();
                job.start(3);
                if (!eventually([&] { return waits_begun() > waits; })) e += "wide filter never waited; ";
                job.test_let_go = true;
            }
            job.thread.join();
            if (job.got.load() != 2) e += "wide filter overshot; ";
        }
        if (BUDGET.in_use.load() != 0) e += "tokens left by the wide filter; ";

        std::atomic<std::size_t> most{0};
        std::atomic<bool> stop{false};
        std::thread watch([&] {
            while (!stop.load()) {
                std::size_t now = BUDGET.in_use.load();
                std::size_t seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            }
        });
        std::vector<std::thread> workers;
        std::atomic<int> thrown{0};
        for (int w = 0; w < 6; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 0; i < 300; ++i) {
                    try {
                        Tokens tokens(1 + (w + i) % 3);
                        if (i % 7 == 0) throw std::runtime_error("filter failed");
                    } catch (const std::runtime_error&) {
                        thrown.fetch_add(1);
                    }
                }
            });
        }
        {
            ScriptsScope tick;  // while the workers run
            eventually([&] { return thrown.load() >= 20; });
        }
        for (auto& t : workers) t.join();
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
}  // namespace pennon_memory::cpu_budget
