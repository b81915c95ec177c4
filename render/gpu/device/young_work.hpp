#pragma once
// The poll of recent GPU work by a thread that sends frames itself: finished
// work is collected (callbacks run, resources let go, GPU frame times taken)
// soon after the GPU is done, but only while work younger than a quarter of a
// second is pending, so an idle window doesn't wake for the GPU.
#include "platform/clock.hpp"

#include <chrono>

namespace pennon_render_gpu {

class Descriptors;

namespace waits {

inline constexpr std::chrono::milliseconds kYoungWork{250};

// Whether a submission to the device made less than `age` ago is in flight:
// no poll has found it done yet. A lost device has none.
bool young_work_pending(const Descriptors& d, pennon_platform::Duration age = kYoungWork);

// With no submit thread (which polls for itself) and young work pending:
// polls the device once without blocking, noted in the waits ring, and
// answers whether young work is still pending. Otherwise no poll and false.
bool poll_young_work(Descriptors& d, pennon_platform::Duration age = kYoungWork);

}  // namespace waits
}  // namespace pennon_render_gpu
