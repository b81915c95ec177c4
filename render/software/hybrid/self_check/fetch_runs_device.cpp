// The framebuffer-fetch self-check's runs on the live device set: the objects
// come over a channel from their own thread, each run's read-back is polled
// without waiting.
#include <atomic>

#include "render/gpu/checks/fetch_background.hpp"
#include "render/gpu/checks/pending_readback.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/self_check/fetch_check.hpp"

namespace pennon_render_software::hybrid::self_check {

namespace {

namespace fc = pennon_render_gpu::fetch_check;

// Joins the channel from the making thread with the one read-back in flight. submit() and take()
// use objects_ without testing it, so made() must have returned Ready first, and take() needs a
// mapped answer; FetchCheck::step() keeps that order. The shared pointer keeps the device set
// alive as long as the runs.
class DeviceFetchRuns final : public FetchRuns {
public:
    DeviceFetchRuns(std::shared_ptr<pennon_render_gpu::Descriptors> d, fc::ObjectsReceiver receiver)
        : d_(std::move(d)), receiver_(std::move(receiver)) {}

    // The channel's value is kept in objects_ or failed_, so later calls answer from there without
    // receiving again.
    Made made() override {
        if (objects_) return Made::Ready;
        if (failed_) return Made::Failed;
        if (auto value = receiver_.try_recv()) {
            // Two layers of optional: the outer one tells whether a value has arrived, the inner
            // one whether the objects could be made.
            if (*value) {
                objects_ = std::move(**value);
                return Made::Ready;
            }
            failed_ = true;
            return Made::Failed;
        }
        return Made::Pending;
    }
    bool lost() override { return d_->lost->load(std::memory_order_acquire); }
    void submit() override { pending_ = objects_->submit(d_->device, d_->queue); }
    std::uint8_t answer() override {
        // With no run in flight, failed rather than pending, so the caller doesn't sit out its
        // wait.
        if (!pending_) return pennon_render_gpu::PendingReadback::kFailed;
        // Gives the device a chance to finish the mapping without blocking; the state is then read
        // again, so an answer that just came in is seen in this frame.
        if (pending_->poll() == pennon_render_gpu::PendingReadback::kPending) d_->device.poll(false);
        return pending_->poll();
    }
    std::optional<std::vector<Count>> take() override {
        pending_.reset();
        // The mapped bytes are valid only until the unmap, so the counts are taken first. The
        // unmap must come before the next submit(), as WebGPU refuses work that uses a mapped
        // buffer.
        auto bytes = pennon_webgpu::buffer_mapped_range(objects_->readback.buffer, 0, objects_->readback.size);
        auto counts = objects_->take(bytes);
        pennon_webgpu::buffer_unmap(objects_->readback.buffer);
        return counts;
    }
    std::uint64_t bytes() const override { return objects_ ? objects_->bytes() : 0; }
    std::chrono::nanoseconds making() const override {
        return objects_ ? objects_->making : std::chrono::nanoseconds{0};
    }
    void release() override {
        pending_.reset();
        objects_.reset();
    }

private:
    std::shared_ptr<pennon_render_gpu::Descriptors> d_;
    fc::ObjectsReceiver receiver_;
    std::optional<fc::CheckObjects> objects_;
    std::optional<pennon_render_gpu::PendingReadback> pending_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<FetchRuns> device_fetch_runs(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors,
                                             pennon_webgpu::TextureFormat frames_format, std::uint32_t samples) {
    // The sender goes to the making thread and the receiver stays with the runs, so the objects
    // reach the frame thread only through the channel.
    auto [sender, receiver] = pennon::channel<std::optional<fc::CheckObjects>>();
    if (!fc::make_in_background(descriptors, frames_format, samples, std::move(sender))) return nullptr;
    return std::make_unique<DeviceFetchRuns>(std::move(descriptors), std::move(receiver));
}

std::optional<std::string_view> apply_fetch_verdict(pennon_render_gpu::Descriptors& descriptors,
                                                    const FetchVerdict& verdict) {
    // Only a failure acts: a pass and a check that wasn't available both leave fetch as it is.
    if (verdict.kind != FetchVerdict::Kind::Failed) return std::nullopt;
    descriptors.set_fetch_failed();
    return FetchVerdict::kLetGo;
}

}  // namespace pennon_render_software::hybrid::self_check
