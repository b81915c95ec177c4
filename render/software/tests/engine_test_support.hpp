#pragma once
// Fixtures of the work and budget tests: a drawing context that fills its
// target with a known byte, and the budget set up as on a two-CPU machine for
// one test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "memory/cpu_budget.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/work.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_render_software::engine::testing {

// Fills each target with (x & 0xff) and reports the box (1, 1, w + 5, h + 5) so
// that clamping shows. Throws for the part at x == throw_at.
class FakeDrawer final : public Drawer {
public:
    struct Log {
        std::mutex lock;
        std::map<std::uint32_t, int> calls;  // by part x
        std::set<std::string> threads;
        int inside = 0;  // draws under way
    };
    explicit FakeDrawer(Log& log) : log_(log) {}

    static inline std::atomic<std::int64_t> throw_at{-1};
    static inline std::atomic<std::int64_t> fail_at{-1};
    static inline std::atomic<std::int64_t> empty_at{-1};

    bool draw(const Settings&, std::uint32_t x, std::uint32_t, std::uint32_t width, std::uint32_t height,
              pennon_render::CommandList, std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>&,
              Warned& warned, std::optional<Box>& box) override {
        {
            std::lock_guard guard(log_.lock);
            ++log_.calls[x];
            ++log_.inside;
            log_.threads.insert(pennon_platform::current_thread_name());
        }
        struct Leave {
            Log& log;
            ~Leave() {
                std::lock_guard guard(log.lock);
                --log.inside;
            }
        } leave{log_};
        warned.insert("fake warning");
        if (static_cast<std::int64_t>(x) == throw_at.load()) throw std::runtime_error("part failed");
        if (static_cast<std::int64_t>(x) == fail_at.load()) return false;
        const std::size_t row = std::size_t{width} * 4;
        if (stride == 0) stride = row;
        for (std::uint32_t y = 0; y < height; ++y)
            std::memset(target.data() + y * stride, static_cast<int>(x & 0xff), row);
        if (static_cast<std::int64_t>(x) != empty_at.load()) box = Box{1, 1, width + 5, height + 5};
        return true;
    }

    std::optional<std::vector<std::string>> draw_small_entry(pennon_render::BitmapCacheEntry, Warned&,
                                                             const Settings&) override {
        return std::vector<std::string>{"Shader"};
    }

private:
    Log& log_;
};

// The budget as a two-CPU machine has it, for the life of the guard.
class TwoCpuBudget {
public:
    TwoCpuBudget() {
        auto& b = pennon_memory::cpu_budget::BUDGET;
        was_active_ = b.active.load();
        if (was_active_) return;
        b.cpus = 2;
        b.in_use = 0;
        b.scripts_running = false;
        b.active = true;
    }
    ~TwoCpuBudget() {
        if (was_active_) return;
        auto& b = pennon_memory::cpu_budget::BUDGET;
        // Band threads that came too late to a batch give their tokens back soon
        // (the bound is for a hung test only).
        pennon_testlib::eventually([&] { return b.in_use.load() == 0; });
        b.active = false;
        b.scripts_running = false;
        b.in_use = 0;
        b.cpus = 0;
    }
    bool usable() const { return !was_active_; }

private:
    bool was_active_ = false;
};

}  // namespace pennon_render_software::engine::testing
