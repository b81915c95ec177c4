/*
 * Closes the open batch of recorded GPU work and gets it to the queue. Every route goes through
 * open_submission, which finishes the staging belt, gathers the deferred writes and swaps in a
 * fresh encoder, so that recording can go on while the old one is finished. The writes go ahead of
 * the frame's commands, which read what they upload. Once a batch is submitted, recycle takes its
 * staging and upload space back; hand_over can return before that point, so it leaves the
 * recycling to the next open_submission.
 */
#include "render/gpu/active_frame.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
constexpr const char* kActiveFrameTarget = "pennon_render_gpu";

// Rounds the binding limit down to a whole number of 96-byte units, at most 200 of them: a limit
// of 65536 holds 682, capped to 200, so 19200 bytes; a limit of 16384 holds 170, so 16320 bytes.
std::uint64_t transform_chunk_size(const Limits& limits) {
    return std::min<std::uint64_t>(limits.max_uniform_buffer_binding_size / 96, 200) * 96;
}
}  // namespace

ActiveFrame::ActiveFrame(Descriptors& d)
    : belt(d.device, 65536),
      transforms(transform_chunk_size(d.limits), std::min<std::uint64_t>(d.limits.max_buffer_size, 16000)),
      encoder(d.device.create_command_encoder()),
      geometry_pool(
          MeshPool::create("Mesh geometry", BufferVertex | BufferIndex | BufferCopyDst, d.base_vertex() ? 20 : 4)),
      uniform_pool(MeshPool::create("Mesh uniforms", BufferUniform | BufferCopyDst,
                                    std::max<std::uint32_t>(d.limits.min_uniform_buffer_offset_alignment, 1))) {
    // Whether this belt exists decides if take_writes can return anything at all.
    if (d.batches_writes()) write_belt.emplace(d.device, 1 << 20);
}

ActiveFrame::~ActiveFrame() = default;

std::optional<CommandBuffer> ActiveFrame::take_writes(Descriptors& d) {
    if (!write_belt) return std::nullopt;
    // Held until the return, so that the transform writes tested for emptiness are the same ones
    // that get recorded.
    auto guard = transforms.lock_writes();
    if (transforms.writes().empty() && uploads.writes().empty() && !geometry_pool->has_writes() &&
        !uniform_pool->has_writes())
        return std::nullopt;
    auto writes = d.device.create_command_encoder();
    geometry_pool->record_writes(*write_belt, writes);
    uniform_pool->record_writes(*write_belt, writes);
    transforms.writes().record(*write_belt, writes);
    uploads.writes().record(*write_belt, writes);
    // Unmaps the belt's buffers; WebGPU refuses a submission that uses a mapped buffer.
    write_belt->finish();
    return writes.finish();
}

std::optional<CommandBuffer> ActiveFrame::open_submission(Descriptors& d, bool note_given,
                                                          CommandEncoder& old_encoder) {
    d.sync_submits();
    // Left over from an earlier hand_over. It has to follow sync_submits and come before
    // belt.finish, while the belts hold nothing of a batch still to be sent under this call.
    if (recycle_pending) {
        recycle_pending = false;
        recycle();
    }
    if (note_given) d.gave(0);
    caches_since_submit = 0;
    belt.finish();
    auto writes = take_writes(d);
    // The caller gets the old encoder unfinished, so it chooses where finish() runs: at once,
    // inside an error scope, or in a job on another thread.
    old_encoder = std::exchange(encoder, d.device.create_command_encoder());
    return writes;
}

SubmissionIndex ActiveFrame::submit_direct(Descriptors& d) {
    CommandEncoder old;
    auto writes = open_submission(d, true, old);
    std::vector<CommandBuffer> buffers;
    if (writes) buffers.push_back(std::move(*writes));
    buffers.push_back(old.finish());
    SubmissionIndex index = d.queue.submit(std::move(buffers));
    note_submitted(d.memory, d.queue, d.submit_thread.get());
    recycle();
    return index;
}

// Like submit_direct, but a batch that fails validation is dropped with a false return. The
// deferred writes are submitted either way, since later batches may draw from the same buffers.
bool ActiveFrame::submit_direct_checked(Descriptors& d) {
    CommandEncoder old;
    auto writes = open_submission(d, true, old);
    // The scope encloses only finish(), where errors made while recording are reported, so errors
    // from other calls don't count against this batch.
    d.device.push_error_scope(ErrorFilter::Validation);
    CommandBuffer frame = old.finish();
    auto scope = d.device.pop_error_scope();
    bool valid = !(scope && *scope);
    if (!valid) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_WARN(kActiveFrameTarget, "A part of a frame's commands sent on its own was invalid (said once)");
    }
    std::vector<CommandBuffer> buffers;
    if (writes) buffers.push_back(std::move(*writes));
    // The layer refuses an invalid buffer at submission: only the writes go.
    if (valid) buffers.push_back(std::move(frame));
    d.queue.submit(std::move(buffers));
    note_submitted(d.memory, d.queue, d.submit_thread.get());
    recycle();
    return valid;
}

// Moves the finishing and submitting of the batch into a job for the submit thread, or runs the
// job here when there is no such thread. No submission index is returned, as the job may not have
// run yet.
void ActiveFrame::hand_over(Descriptors& d) {
    auto old = std::make_shared<CommandEncoder>();
    auto writes = open_submission(d, false, *old);
    auto writes_buffer = std::make_shared<std::optional<CommandBuffer>>(std::move(writes));
    // The weak pointer keeps a waiting job from prolonging the life of the descriptors; the job
    // has its own queue handle and can submit without them. It moves its buffers out, so it must
    // run only once.
    std::weak_ptr<Descriptors> weak = d.weak_from_this();
    Queue queue = d.queue;
    SubmitJob job = [old, writes_buffer, weak, queue] {
        CommandBuffer frame = old->finish();
        if (auto descriptors = weak.lock()) descriptors->gave(0);
        std::vector<CommandBuffer> buffers;
        if (*writes_buffer) buffers.push_back(std::move(**writes_buffer));
        buffers.push_back(std::move(frame));
        queue.submit(std::move(buffers));
    };
    // The belts can't be recalled here, because the job that submits their copies may still be
    // waiting.
    recycle_pending = true;
    if (!d.submit_thread) {
        job();
        note_submitted(d.memory, d.queue, nullptr);
        return;
    }
    auto sent = d.submit_thread->send(std::move(job), false);
    if (!sent) {
        // An ended thread gives the job back: the frame is sent from here instead of being lost.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_WARN(kActiveFrameTarget,
                        "The submit thread has ended: frames are sent from the render thread (said once)");
        sent.error()();
    }
    note_submitted(d.memory, d.queue, d.submit_thread.get());
}

SubmissionIndex ActiveFrame::submit_for_target(Descriptors& d, TextureTarget& target) {
    CommandEncoder old;
    auto writes = open_submission(d, true, old);
    std::vector<CommandBuffer> buffers;
    if (writes) buffers.push_back(std::move(*writes));
    buffers.push_back(old.finish());
    const Buffer* readback = nullptr;
    std::uint32_t padded = 0;
    // The readback buffer is either borrowed from a pool or owned by the target. With neither, the
    // frame is submitted without a copy.
    if (auto* pooled = std::get_if<std::unique_ptr<PooledReadback>>(&target.readback)) {
        if (!*pooled || !(*pooled)->item().buffer) pennon::panic("Item should exist until dropped");
        readback = &(*pooled)->item().buffer;
        padded = (*pooled)->dimensions().padded_bytes_per_row;
    } else if (auto* own = std::get_if<TextureTarget::Own>(&target.readback)) {
        readback = &own->buffer;
        padded = own->dimensions.padded_bytes_per_row;
    }
    // The copy is the last buffer of the same submission, so it reads the finished picture. It
    // takes only the target's rectangle: x0 = 10 and x1 = 110 copy 100 columns.
    if (readback) {
        auto copy = d.device.create_command_encoder();
        copy.copy_texture_to_buffer({target.texture, 0, {target.x0, target.y0, 0}},
                                    {*readback, {0, padded, std::nullopt}},
                                    {target.x1 - target.x0, target.y1 - target.y0, 1});
        buffers.push_back(copy.finish());
    }
    SubmissionIndex index = d.queue.submit(std::move(buffers));
    note_submitted(d.memory, d.queue, d.submit_thread.get());
    recycle();
    return index;
}

// The callback must submit the writes before the commands, and do so before it returns, because
// recycle follows straight after.
SubmissionIndex ActiveFrame::submit_to(
    Descriptors& d, const std::function<SubmissionIndex(std::optional<CommandBuffer>, CommandBuffer)>& submit) {
    CommandEncoder old;
    auto writes = open_submission(d, true, old);
    SubmissionIndex index = submit(std::move(writes), old.finish());
    note_submitted(d.memory, d.queue, d.submit_thread.get());
    recycle();
    return index;
}

// Call this only after the batch that used the belts is submitted: a staging belt may recall its
// chunks only once the copies out of them are on the queue.
void ActiveFrame::recycle() {
    belt.recall();
    if (write_belt) write_belt->recall();
    transforms.recycle();
    uploads.recycle();
    geometry_pool->release_freed();
    uniform_pool->release_freed();
}

}  // namespace pennon_render_gpu
