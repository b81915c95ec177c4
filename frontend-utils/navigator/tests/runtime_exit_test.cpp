// The runtime and its blocking pool serve threads that outlive `main`: work
// posted while the exit's destructors run (after the runtime's own would have
// run) still runs, and the process ends with its status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "frontend-utils/navigator/runtime.hpp"

namespace pennon_navigator::runtime_exit_test {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// From a thread of its own, as a socket's or a driver's thread would.
bool ran_in_time(const std::function<void(std::promise<void>&)>& post) {
    std::promise<void> done;
    std::future<void> seen = done.get_future();
    std::thread([&] { post(done); }).join();
    return seen.wait_for(kPatience) == std::future_status::ready;
}

void use_after_the_runtimes_exit_handlers() {
    if (!ran_in_time([](std::promise<void>& done) { run_blocking([&done] { done.set_value(); }); })) {
        std::fputs("blocking work never ran\n", stderr);
        ::_exit(3);
    }
    boost::asio::steady_timer timer(runtime(), std::chrono::milliseconds(1));
    if (!ran_in_time([&timer](std::promise<void>& done) {
            timer.async_wait([&done](const boost::system::error_code&) { done.set_value(); });
        })) {
        std::fputs("the runtime's timer never fired\n", stderr);
        ::_exit(4);
    }
    std::fputs("ok: served during the exit\n", stderr);
}

[[noreturn]] void exit_while_threads_still_use_the_runtime() {
    // Exit handlers run in the reverse order of their registration: this one,
    // registered before the runtime and the pool start, runs after theirs.
    std::atexit(use_after_the_runtimes_exit_handlers);
    std::promise<void> started;
    run_blocking([&started] { started.set_value(); });
    started.get_future().wait();
    (void)runtime();
    std::exit(0);
}

TEST(RuntimeExitDeathTest, WorkPostedDuringTheExitStillRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_while_threads_still_use_the_runtime(), ::testing::ExitedWithCode(0), "ok: served");
}

}  // namespace
}  // namespace pennon_navigator::runtime_exit_test
