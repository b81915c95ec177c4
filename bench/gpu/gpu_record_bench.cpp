// Recording and submitting 1,000 textured-quad draws through the WebGPU-shaped
// layer, beside the same draws recorded with bare vkCmd* calls and one
// vkQueueSubmit2, on the same pipeline, bind groups and buffers. Only the CPU
// time of recording and submitting is timed; the GPU's work is waited for
// outside the timed part. Prints the medians and their ratio.
#include "render/webgpu/vk_internal.hpp"

#include "quad_frag.spv.h"
#include "quad_vert.spv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace pennon_webgpu;
using Clock = std::chrono::steady_clock;

namespace {

// The quads fill a grid of 40 columns by 25 rows, which is exactly 1000. The grid arithmetic in
// make_scene holds 40 and 25 as plain numbers, so a larger count would place the extra quads above
// the visible range. The count also sizes the transform buffer.
constexpr std::uint32_t kDraws = 1000;
// Rounds that enter the median; main runs ten more in front of them and drops their times.
constexpr std::uint32_t kRounds = 200;
constexpr std::uint32_t kSize = 256;

// Both paths draw from this one set of objects, so a difference in time comes from recording and
// submitting, not from the resources. Each path has a target of its own, because the bare path
// moves its image between layouts by hand and does so without telling the layer.
struct Scene {
    Instance instance;
    Device device;
    Queue queue;
    RenderPipeline pipeline;
    BindGroup transforms;  // dynamic offset per draw
    BindGroup bitmap;
    Buffer vertices;
    Texture layer_target;
    Texture bare_target;
};

// Creates everything through the layer, for both paths. Without a Vulkan adapter it ends the
// process with status 1, so the caller gets a complete scene or nothing.
Scene make_scene() {
    Scene s;
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    s.instance = Instance::create(desc);
    auto adapter = s.instance.request_adapter({});
    if (!adapter) {
        std::fprintf(stderr, "no Vulkan adapter\n");
        std::exit(1);
    }
    DeviceDescriptor device_desc;
    device_desc.required_limits = adapter.limits();
    auto made = adapter.request_device(device_desc);
    s.device = made->first;
    s.queue = made->second;
    const Device& d = s.device;
    // The `true` asks for a dynamic offset, so one bind group serves every draw. The 32 bytes are
    // eight floats and agree with the size bound in transform_group below.
    BindGroupLayoutEntry transform_entry{0, StageVertex, BindingType::UniformBuffer, true, 32};
    auto transform_layout = d.create_bind_group_layout(std::span(&transform_entry, 1));
    BindGroupLayoutEntry bitmap_entries[] = {{0, StageFragment, BindingType::SampledTexture, false, 0},
                                             {1, StageFragment, BindingType::Sampler, false, 0}};
    auto bitmap_layout = d.create_bind_group_layout(bitmap_entries);
    // The position in this array is the set number: transforms are set 0 and the bitmap is set 1.
    // Both recording functions bind by these numbers, so swapping the entries means changing both
    // of them.
    BindGroupLayout layouts[] = {transform_layout, bitmap_layout};
    RenderPipelineDescriptor pipeline;
    pipeline.layout = d.create_pipeline_layout(layouts);
    pipeline.vertex = d.create_shader_module(quad_vert);
    pipeline.fragment = d.create_shader_module(quad_frag);
    // One vertex is 16 bytes: two floats at offset 0 for location 0 and two at offset 8 for
    // location 1. The 24 floats of `quad` therefore make six vertices, the count each draw passes.
    pipeline.buffers = {{16, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}}};
    pipeline.blend = BlendMode::PremultipliedAlpha;
    s.pipeline = d.create_render_pipeline(pipeline);

    auto bitmap =
        d.create_texture({"bitmap", {16, 16, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
    std::vector<std::uint8_t> texels(16 * 16 * 4, 200);
    // A row of 16 texels with four bytes each is 64 bytes, and 16 such rows make up the 1024 bytes
    // of `texels`.
    s.queue.write_texture({bitmap, 0, {}}, texels, {0, 64, 16}, {16, 16, 1});
    BindGroupEntry bitmap_group[2];
    bitmap_group[0].binding = 0;
    bitmap_group[0].texture = bitmap;
    bitmap_group[1].binding = 1;
    bitmap_group[1].sampler = d.create_sampler({AddressMode::ClampToEdge, FilterMode::Linear});
    s.bitmap = d.create_bind_group(bitmap_layout, bitmap_group);

    // Two triangles over the unit square, (0,0) (1,0) (0,1) and (1,0) (1,1) (0,1). Each corner is
    // written twice, once for each of the two vertex attributes.
    const float quad[24] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    s.vertices = d.create_buffer({"quad", sizeof(quad), BufferVertex | BufferCopyDst, false});
    s.queue.write_buffer(s.vertices, 0, {reinterpret_cast<const std::uint8_t*>(quad), sizeof(quad)});
    // Each draw has a slot of 256 bytes although it uses only 32. A dynamic uniform offset must be
    // a multiple of the device's minimum alignment, and Vulkan allows that minimum to be no larger
    // than 256, so this spacing fits every conforming device.
    auto transforms = d.create_buffer({"transforms", kDraws * 256, BufferUniform | BufferCopyDst, false});
    // 64 floats are the 256 bytes of one slot; the ones not set in the loop stay zero.
    std::vector<float> rows(kDraws * 64, 0.0f);
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        float* t = rows.data() + i * 64;
        // The column picks x and the row picks y, in clip space from -1 upwards. Draw 41 is column
        // 1, row 1, which gives x = -1 + 2/40 = -0.95 and y = -1 + 2/25 = -0.92.
        float x = -1.0f + 2.0f * static_cast<float>(i % 40) / 40, y = -1.0f + 2.0f * static_cast<float>(i / 40) / 25;
        // The scales 0.05 and 0.08 are 2/40 and 2/25, one grid cell, so neighbouring quads touch
        // without overlapping. The values lie as two rows of four floats, with the scale on the
        // diagonal and the position in the third column.
        t[0] = 0.05f, t[2] = x, t[5] = 0.08f, t[6] = y;
    }
    s.queue.write_buffer(transforms, 0, {reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size() * 4});
    BindGroupEntry transform_group;
    transform_group.buffer = transforms;
    // This is the window seen from each dynamic offset, not the size of the buffer. Binding the
    // whole buffer would make every offset but 0 reach past its end.
    transform_group.size = 32;
    s.transforms = d.create_bind_group(transform_layout, std::span(&transform_group, 1));
    auto usage = TextureRenderAttachment | TextureCopySrc;
    s.layer_target = d.create_texture({"layer target", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, usage});
    s.bare_target = d.create_texture({"bare target", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, usage});
    // The uploads above are pushed out and waited for here. Otherwise the first recorded round
    // would carry them, and the bare path, which submits on its own, could not count on filled
    // buffers.
    s.queue.submit({});
    s.device.poll(true);
    return s;
}

// Returns the microseconds from creating the encoder to the return of submit. Pipeline, vertex
// buffer and bitmap are set once, and the loop changes only the transform offset, the same
// division of work as in record_bare.
double record_through_layer(Scene& s) {
    auto start = Clock::now();
    auto encoder = s.device.create_command_encoder();
    ColorAttachment attachment;
    attachment.view = s.layer_target;
    // Opaque black, the same clear colour that the bare path sets.
    attachment.clear = {0, 0, 0, 1};
    auto pass = encoder.begin_render_pass({"quads", {attachment}});
    pass.set_pipeline(s.pipeline);
    pass.set_vertex_buffer(0, s.vertices);
    pass.set_bind_group(1, s.bitmap);
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        // The byte offset of this draw's slot; it must use the same spacing as the buffer filled
        // in make_scene.
        std::uint32_t offset = i * 256;
        pass.set_bind_group(0, s.transforms, std::span(&offset, 1));
        pass.draw(6);
    }
    pass.end();
    // Finishing the encoder belongs to the timed part, just as vkEndCommandBuffer does on the bare
    // side.
    s.queue.submit({encoder.finish()});
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // Waits after the clock was read, so that this round's drawing doesn't run on into the bare
    // round that follows. With a driver that renders on the CPU it would compete for the same
    // cores.
    s.device.poll(true);
    return us;
}

// What the bare path keeps between rounds. `value` is the last number signalled on the timeline;
// it may only grow, since a timeline semaphore can't be signalled with a value it has already
// reached.
struct Bare {
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    VkSemaphore timeline = VK_NULL_HANDLE;
    std::uint64_t value = 0;
};

// Uses the layer's own device and queue family, because the command buffer is submitted to the
// layer's queue and its pool must belong to that family. main destroys the pool and the semaphore.
Bare make_bare(Scene& s) {
    Bare b;
    VkDevice device = s.device.impl()->device;
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // The pool isn't created with the flag for resetting single command buffers, so record_bare
    // resets the whole pool after each round.
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = s.device.impl()->adapter->queue_family;
    vkCreateCommandPool(device, &pool, nullptr, &b.pool);
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = b.pool;
    allocate.commandBufferCount = 1;
    vkAllocateCommandBuffers(device, &allocate, &b.cb);
    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    // One timeline semaphore serves all rounds: the host waits for a number, and nothing has to be
    // reset in between as with a fence.
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
    vkCreateSemaphore(device, &semaphore, nullptr, &b.timeline);
    return b;
}

// Records into the same command buffer each time, which needs it back in its initial state. The
// wait and the pool reset at the end of the previous call provide that, so neither can be dropped.
double record_bare(Scene& s, Bare& b) {
    auto& impl = *s.device.impl();
    VkDevice device = impl.device;
    auto start = Clock::now();
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(b.cb, &begin);
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
    // An undefined old layout lets the driver discard the previous contents. That suits this pass,
    // which clears the whole target, and it holds in the first round as well as in later ones.
    // With nothing to preserve, no source access is named.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = s.bare_target->image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(b.cb, &dependency);
    VkRenderingAttachmentInfo color{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    color.imageView = s.bare_target->view;
    color.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    color.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    // Only alpha is set; the other components are zero from the initialiser, which gives (0, 0, 0,
    // 1).
    color.clearValue.color.float32[3] = 1.0f;
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, {kSize, kSize}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &color;
    vkCmdBeginRendering(b.cb, &rendering);
    // The negative height turns the y axis so that +1 in clip space is the top row, as in WebGPU.
    // For y = 0.5 the row is 256 - 256 * 0.75 = 64. A positive height would draw the picture
    // upside down.
    VkViewport viewport{0, float(kSize), float(kSize), -float(kSize), 0, 1};
    vkCmdSetViewport(b.cb, 0, 1, &viewport);
    vkCmdSetScissor(b.cb, 0, 1, &rendering.renderArea);
    VkPipelineLayout layout = s.pipeline->desc.layout->layout;
    vkCmdBindPipeline(b.cb, VK_PIPELINE_BIND_POINT_GRAPHICS, s.pipeline->pipeline);
    VkDeviceSize zero = 0;
    vkCmdBindVertexBuffers(b.cb, 0, 1, &s.vertices->buffer, &zero);
    vkCmdBindDescriptorSets(b.cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 1, 1, &s.bitmap->set, 0, nullptr);
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        std::uint32_t offset = i * 256;
        // Binds set 0 alone, with one dynamic offset. Set 1 stays bound from before the loop,
        // because both binds use the same pipeline layout.
        vkCmdBindDescriptorSets(b.cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &s.transforms->set, 1, &offset);
        vkCmdDraw(b.cb, 6, 1, 0, 0);
    }
    vkCmdEndRendering(b.cb);
    vkEndCommandBuffer(b.cb);
    VkCommandBufferSubmitInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    cb_info.commandBuffer = b.cb;
    VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    signal.semaphore = b.timeline;
    // Raised before use: the semaphore starts at 0, so the first submission signals 1.
    signal.value = ++b.value;
    signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &cb_info;
    submit.signalSemaphoreInfoCount = 1;
    submit.pSignalSemaphoreInfos = &signal;
    {
        // The layer's queue lock: both paths share the one queue.
        std::lock_guard guard(impl.queue_lock);
        vkQueueSubmit2(impl.queue, 1, &submit, VK_NULL_HANDLE);
    }
    // The clock is read before the wait, so the time includes taking the lock and the submit call
    // but not the drawing.
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &b.timeline;
    // Waits for this round's own value, after which the command buffer is no longer in use and its
    // pool may be reset.
    wait.pValues = &b.value;
    vkWaitSemaphores(device, &wait, UINT64_MAX);
    // Like the layer, which resets a command pool once its submission is done.
    vkResetCommandPool(device, b.pool, 0);
    return us;
}

// Takes its own copy, so the caller's order is kept. The vector must not be empty. For an even
// count it returns the upper of the two middle values: with 200 entries, index 100, the 101st
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    ::setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    Scene scene = make_scene();
    Bare bare = make_bare(scene);
    std::vector<double> layer_us, bare_us;
    // 210 rounds run; the times of the first ten are thrown away, which leaves kRounds in each
    // vector.
    for (std::uint32_t round = 0; round < kRounds + 10; ++round) {
        // Alternate, so that both see the same machine; the first rounds warm up.
        double l = record_through_layer(scene);
        double b = record_bare(scene, bare);
        if (round < 10) continue;
        layer_us.push_back(l);
        bare_us.push_back(b);
    }
    double l = median(layer_us), b = median(bare_us);
    std::printf("%u textured-quad draws recorded and submitted (CPU time, median of %u)\n", kDraws, kRounds);
    std::printf("  through the layer:  %8.1f us\n", l);
    std::printf("  bare Vulkan:        %8.1f us\n", b);
    std::printf("  ratio layer / bare: %8.2f (goal <= 1.5)\n", l / b);
    VkDevice device = scene.device.impl()->device;
    // These raw handles are not owned by the layer, so they are destroyed by hand while `scene`
    // still holds the device. Every round waited for its submission, so nothing is using them;
    // destroying the pool also frees its command buffer.
    vkDestroySemaphore(device, bare.timeline, nullptr);
    vkDestroyCommandPool(device, bare.pool, nullptr);
    return 0;
}
