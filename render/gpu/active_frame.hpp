#pragma once
// The backend's open batch of GPU work: one encoder that all recording goes
// into, the staging belts and upload buffers, the mesh pools and the per-draw
// transforms; and the four ways the work reaches the GPU.
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/readback.hpp"
#include "render/webgpu/staging_belt.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace pennon_render_gpu {

class Descriptors;
class GpuProfiler;

class ActiveFrame {
public:
    explicit ActiveFrame(Descriptors& descriptors);
    ~ActiveFrame();

    pennon_webgpu::StagingBelt belt;
    std::optional<pennon_webgpu::StagingBelt> write_belt;
    DynamicTransforms transforms;
    UploadBuffers uploads;
    pennon_webgpu::CommandEncoder encoder;
    std::shared_ptr<MeshPool> geometry_pool;
    std::shared_ptr<MeshPool> uniform_pool;
    std::uint32_t caches_since_submit = 0;
    GpuProfiler* profiler = nullptr;  // the backend's, for pass scopes
    bool recycle_pending = false;

    std::optional<pennon_webgpu::CommandBuffer> take_writes(Descriptors& descriptors);
    pennon_webgpu::SubmissionIndex submit_direct(Descriptors& descriptors);
    bool submit_direct_checked(Descriptors& descriptors);
    void hand_over(Descriptors& descriptors);
    pennon_webgpu::SubmissionIndex submit_for_target(Descriptors& descriptors, TextureTarget& target);
    // Finishes the batch and hands its writes and commands to `submit` (a render target's submission).
    pennon_webgpu::SubmissionIndex submit_to(
        Descriptors& descriptors,
        const std::function<pennon_webgpu::SubmissionIndex(std::optional<pennon_webgpu::CommandBuffer>,
                                                           pennon_webgpu::CommandBuffer)>& submit);
    void recycle();

private:
    // The opening steps every submission shares; answers the deferred writes.
    std::optional<pennon_webgpu::CommandBuffer> open_submission(Descriptors& descriptors, bool note_given,
                                                                pennon_webgpu::CommandEncoder& old_encoder);
};

}  // namespace pennon_render_gpu
