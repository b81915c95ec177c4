/*
 * Keeps the tally of GPU memory by kind and follows how much of the released memory submitted work
 * is done with. CountedMemory adds its bytes when made and takes them off once when it goes, while
 * note_submitted lets freed catch up with released.
 */
#include "render/gpu/device/memory_count.hpp"

#include "render/gpu/device/submit_thread.hpp"

#include <utility>

namespace pennon_render_gpu {

std::uint64_t MemoryCount::in_use() const {
    std::uint64_t total = 0;
    for (const auto& b : bytes) total += b.load(std::memory_order_relaxed);
    return total;
}

std::uint64_t MemoryCount::waiting_to_be_freed() const {
    std::uint64_t r = released.load(), f = freed.load();
    // These are two separate loads, so freed may already be past the released value read; that
    // gives 0 instead of wrapping.
    return r > f ? r - f : 0;
}

void note_submitted(const std::shared_ptr<MemoryCount>& count, const pennon_webgpu::Queue& queue,
                    SubmitThread* thread) {
    // Read now, so that bytes released later wait for a later submission.
    const std::uint64_t released = count->released.load();
    if (count->freed.load() >= released) return;
    auto raise = [count, released] {
        std::uint64_t f = count->freed.load();
        // Raises only: a callback carrying 200 leaves a freed of 300 alone.
        while (f < released && !count->freed.compare_exchange_weak(f, released)) {}
    };
    if (thread) thread->add_done_callback(std::move(raise));
    else queue.on_submitted_work_done(std::move(raise));
}

CountedMemory::CountedMemory(std::shared_ptr<MemoryCount> count, std::uint64_t bytes, MemoryKind kind)
    : count_(std::move(count)), bytes_(bytes), kind_(kind) {
    if (count_) count_->add(kind_, bytes_);
}
// The source is left without a count, so its destructor takes nothing off.
CountedMemory::CountedMemory(CountedMemory&& other) noexcept
    : count_(std::move(other.count_)), bytes_(std::exchange(other.bytes_, 0)), kind_(other.kind_) {}
CountedMemory& CountedMemory::operator=(CountedMemory&& other) noexcept {
    if (this != &other) {
        if (count_) count_->remove(kind_, bytes_);
        count_ = std::move(other.count_);
        bytes_ = std::exchange(other.bytes_, 0);
        kind_ = other.kind_;
    }
    return *this;
}
CountedMemory::~CountedMemory() {
    if (count_) count_->remove(kind_, bytes_);
}

}  // namespace pennon_render_gpu
