/*
 * Takes the check from waiting for its objects through submitting, reading back and judging each
 * run, a little further with each poll. step() keeps its place between polls in submitted_ and
 * runs_done_, while poll() times it and drops the runs once there is a verdict. After that poll()
 * gives none, so a verdict is handed out once. One failing run ends the check; a pass needs all
 * the runs asked for.
 */
#include "render/software/hybrid/self_check/fetch_check.hpp"

#include <algorithm>

#include "base/log.hpp"

namespace pennon_render_software::hybrid::self_check {

namespace {

using std::chrono::seconds;
constexpr std::string_view kFetchTarget = "pennon_render_software::hybrid";
constexpr seconds kObjectsWait{20};
constexpr seconds kAnswerWait{2};

long long whole_ms(pennon_platform::Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

// Asking for 0 runs counts as 1. With null `runs` the check is done from the start, and poll()
// gives no verdict.
FetchCheck::FetchCheck(std::unique_ptr<FetchRuns> runs, pennon_platform::Instant started, std::uint32_t runs_asked)
    : runs_(std::move(runs)), started_(started), runs_asked_(std::max<std::uint32_t>(runs_asked, 1)) {}

std::optional<FetchVerdict> FetchCheck::poll(pennon_platform::Instant now, const FetchNames& names) {
    if (!runs_) return std::nullopt;
    // Read from the clock itself, since `now` is fixed for the whole poll and can't show what the
    // poll cost the frame thread.
    const auto before = pennon_platform::now();
    auto verdict = step(now, names);
    const auto after = pennon_platform::now();
    if (after > before) frame_thread_ += after - before;
    if (verdict && runs_) {
        runs_->release();
        runs_.reset();
    }
    return verdict;
}

std::optional<FetchVerdict> FetchCheck::not_available(std::string reason, const FetchNames& names) {
    PENNON_INFO(kFetchTarget,
                "Fetch self-check (KX-234) on {} ({}, Vulkan): not available ({}); framebuffer fetch stays on",
                names.adapter_name, names.driver_info, reason);
    return FetchVerdict{FetchVerdict::Kind::NotAvailable, std::move(reason)};
}

std::optional<FetchVerdict> FetchCheck::step(pennon_platform::Instant now, const FetchNames& names) {
    // Asked before anything else, so that nothing more is submitted to or read from a lost device.
    if (runs_->lost()) return not_available("the device was lost", names);
    switch (runs_->made()) {
        case FetchRuns::Made::Failed: return not_available("its objects couldn't be made", names);
        case FetchRuns::Made::Pending:
            if (now >= started_ && now - started_ >= kObjectsWait) {
                return not_available(fmt::format("its objects weren't made in {} s", kObjectsWait.count()), names);
            }
            return std::nullopt;
        case FetchRuns::Made::Ready: break;
    }
    // Looping lets one poll judge a run and submit the next. With 3 runs, each answered by the
    // following frame, poll 1 submits run 1, polls 2 and 3 judge one and submit another, and poll
    // 4 judges run 3 and passes.
    for (;;) {
        if (!submitted_) {
            runs_->submit();
            // Being set marks a run in flight and starts its own 2 s wait; clearing it after the
            // judged run is what makes the loop submit again.
            submitted_ = now;
        }
        switch (runs_->answer()) {
            case 0:
                if (now >= *submitted_ && now - *submitted_ >= kAnswerWait) {
                    return not_available(fmt::format("no answer in {} s", kAnswerWait.count()), names);
                }
                return std::nullopt;
            case 1: break;
            default: return not_available("its read back failed", names);
        }
        const auto counts = runs_->take();
        if (!counts) return not_available("its read back came back unwritten", names);
        // Measured up to the poll that sees the answer, so it includes the wait for that frame and
        // isn't the GPU's time alone.
        const auto seen = now >= *submitted_ ? now - *submitted_ : pennon_platform::Duration{0};
        slowest_ = std::max(slowest_, seen);
        submitted_.reset();
        ++runs_done_;
        if (std::any_of(counts->begin(), counts->end(), [](const Count& c) { return c.failing(); })) {
            const std::string what = pennon_render_gpu::fetch_check::Outcome::describe(*counts);
            PENNON_WARN(kFetchTarget,
                        "Fetch self-check (KX-234) on {} ({}, Vulkan, {}): {} under fetch draws (run {} of {}); "
                        "framebuffer fetch off for this session: complex blends read {}",
                        names.adapter_name, names.driver_info, names.driver_name,
                        what.empty() ? "read order unknown" : what, runs_done_, runs_asked_,
                        names.backdrop_draws ? "a copy of their backdrop (KX-142)" : "layers (KX-85)");
            return FetchVerdict{FetchVerdict::Kind::Failed, {}};
        }
        if (runs_done_ < runs_asked_) continue;
        // Logged before poll() releases the runs, since the device's runs report 0 bytes and 0
        // time once their objects are gone.
        PENNON_INFO(kFetchTarget,
                    "Fetch self-check (KX-234) on {} ({}, Vulkan, {}): passed, {} runs at {} (made on another thread "
                    "in {} ms; {} ms on the frame thread in all; each answer seen by a frame within {} ms of its "
                    "submit; {} KB of GPU memory, let go of now); framebuffer fetch stays on",
                    names.adapter_name, names.driver_info, names.driver_name, runs_done_,
                    pennon_render_gpu::fetch_check::Outcome::samples(*counts), whole_ms(runs_->making()),
                    whole_ms(frame_thread_), whole_ms(slowest_), runs_->bytes() / 1024);
        return FetchVerdict{FetchVerdict::Kind::Passed, {}};
    }
}

}  // namespace pennon_render_software::hybrid::self_check
