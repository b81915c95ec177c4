#include "platform/spin_gate.hpp"

#include <time.h>

namespace pennon_platform {

namespace {
// Below this the two clocks' steps and the calls themselves blur the ratio.
constexpr auto judged_from = std::chrono::microseconds(50);
}  // namespace

void SpinGate::spun(Clock::duration wall, Clock::duration on_cpu, Clock::time_point end, bool woken) {
    if (wall < judged_from) return;
    if (on_cpu * 2 < wall || !woken) shut_until_ = end + shut_for;
}

std::chrono::nanoseconds thread_cpu_time() {
    timespec t{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return {};
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace pennon_platform
