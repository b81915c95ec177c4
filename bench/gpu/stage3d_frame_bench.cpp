// A Stage3D frame of 1,000 DrawTriangles with state changes (constants every
// draw, the texture every other draw, the blend every tenth) through
// GpuContext3D, beside the same passes and submissions recorded with bare
// vkCmd* calls and vkQueueSubmit2 on the same pipelines, descriptor sets and
// buffers, in one process. Only the CPU time is timed; the GPU's work is
// waited for outside the timed part. Prints the medians and their ratio, of
// the time passed and of the main thread's CPU time (which a loaded machine's
// other work leaves out). `stage3d_frame_bench context` or `... bare` times
// one side alone, for a profiler.
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/runtime_glsl/compile.hpp"
#include "render/gpu/stage3d/context.hpp"
#include "render/webgpu/vk_internal.hpp"
#include "testlib/swfbuild/agal_assembler.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

using namespace pennon_webgpu;
using namespace agal_test;
namespace c3d = pennon_render::c3d;
using Clock = std::chrono::steady_clock;

namespace {

// Microseconds of CPU time the calling thread has used.
double thread_cpu_us() {
    timespec t{};
    // Counts only while this thread is running, not while it sleeps or another one has the core.
    // The starting point is arbitrary, so only differences are useful: 2 s and 500,000 ns read as
    // 2,000,500 us.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// One frame's time passed and the CPU time used for it, in microseconds.
struct Took {
    // `cpu` can be well below `wall` when the thread was blocked or pushed aside, and work done by
    // other threads is not in it.
    double wall = 0, cpu = 0;
};

}  // namespace
using R = agal_ir::RegisterType;
using O = agal_ir::Opcode;

namespace {

// The quads form a grid of 40 by 25. The bare side also allocates one command buffer and one
// staging slice for each draw.
constexpr std::uint32_t kDraws = 1000;
// Rounds that are recorded; main runs three more before them.
constexpr std::uint32_t kRounds = 30;
constexpr std::uint32_t kSize = 256;

// m44 op, va0, vc0; mov v0, va1 / tex ft0, v0, fs0; mul oc, ft0, fc0.
Program vertex_program() {
    // m44 takes four dot products of the position with constants 0 to 3, so each constant is one
    // row of the matrix. That is why constants_of puts the translation at the end of a row.
    Program p(agal_ir::ShaderType::Vertex);
    p.op(O::M44, dest(R::Output, 0), src(R::Attribute, 0), src(R::Constant, 0))
        .op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 1));
    return p;
}
// The texture colour times constant 0. make_setup sets that constant to all ones, so the
// multiplication runs but leaves the colour unchanged.
Program fragment_program() {
    Program p(agal_ir::ShaderType::Fragment);
    p.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 0, 1))
        .op(O::Mul, dest(R::Output, 0), src(R::Temporary, 0), src(R::Constant, 0));
    return p;
}

// The context side and the objects behind it. make_bare takes the vertex and index buffers, the
// textures and the shader pair from here, so both sides draw the same data with the same programs.
struct Setup {
    std::shared_ptr<pennon_render_gpu::Descriptors> d;
    std::unique_ptr<pennon_gpu_stage3d::GpuContext3D> cx;
    std::shared_ptr<pennon_gpu_stage3d::IndexBufferWrapper> ib;
    std::shared_ptr<pennon_gpu_stage3d::VertexBufferWrapper> vb;
    std::shared_ptr<pennon_gpu_stage3d::TextureWrapper> textures[2];
    std::shared_ptr<pennon_gpu_stage3d::ShaderPairAgal> program;
};

// Builds the matrix of draw i, four rows of four floats. It allocates a new vector per call, a
// cost that falls into the timed part of both sides alike.
std::vector<float> constants_of(std::uint32_t i) {
    std::vector<float> m(16, 0.0f);
    const float x = -1.0f + 2.0f * float(i % 40) / 40, y = -1.0f + 2.0f * float(i / 40) / 25;
    // Each row ends in its translation, so x becomes 0.05 * x + m[3] for w = 1. Draw 41 is column
    // 1, row 1 and gets m[3] = -0.95 and m[7] = -0.92. The scales are one grid cell, 2/40 and
    // 2/25, and the last row keeps w at 1.
    m[0] = 0.05f, m[3] = x, m[5] = 0.08f, m[7] = y, m[10] = 1, m[15] = 1;
    return m;
}

// Sets up the context and all state that doesn't change during a frame: program, vertex streams
// and the fragment constant are set here once and not again by frame_through_context. Without a
// Vulkan device the process ends with status 1.
Setup make_setup() {
    Setup s;
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    auto instance = Instance::create(desc);
    auto made = pennon_render_gpu::request_adapter_and_device_on(desc.backends, instance, nullptr,
                                                                 PowerPreference::None, false);
    if (!made) {
        std::fprintf(stderr, "no Vulkan device\n");
        std::exit(1);
    }
    s.d = pennon_render_gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
    s.cx = std::make_unique<pennon_gpu_stage3d::GpuContext3D>(s.d, pennon_render::Stage3DProfile::Baseline);
    auto& cx = *s.cx;
    cx.process_command(c3d::ConfigureBackBuffer{kSize, kSize, 0, false});
    s.vb = cx.create_vertex_buffer(4, 4);
    // Four vertices of four floats: a corner of the unit square and its texture coordinate. The
    // second coordinate runs against y, so (0,0) is paired with (0,1) and (0,1) with (0,0).
    const float v[] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0};
    cx.process_command(c3d::UploadToVertexBuffer{
        s.vb, 0, 4, {reinterpret_cast<const std::uint8_t*>(v), reinterpret_cast<const std::uint8_t*>(v) + sizeof v}});
    s.ib = cx.create_index_buffer(6);
    // Two triangles that share the edge between vertices 1 and 2.
    const std::uint16_t idx[] = {0, 1, 2, 2, 1, 3};
    cx.process_command(c3d::UploadToIndexBuffer{
        s.ib,
        0,
        {reinterpret_cast<const std::uint8_t*>(idx), reinterpret_cast<const std::uint8_t*>(idx) + sizeof idx}});
    for (int t = 0; t < 2; ++t) {
        s.textures[t] = *cx.create_texture(16, 16, pennon_render::Context3DTextureFormat::Bgra, 0);
        // The first texture is filled with the byte 100 and the second with 150, so that switching
        // between them really changes what is drawn.
        cx.process_command(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(16 * 16 * 4, std::uint8_t(100 + 50 * t)),
                                                    16, 16, s.textures[t], 0});
    }
    s.program = *cx.upload_shaders(vertex_program().bytes, fragment_program().bytes);
    cx.process_command(c3d::SetShaders{s.program});
    cx.process_command(c3d::SetVertexBufferAt{0, s.vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    // The offset counts 32-bit values, so 2 skips the two position floats. The bare pipelines
    // state the same place as 8 bytes.
    cx.process_command(c3d::SetVertexBufferAt{1, s.vb, 2, pennon_render::Context3DVertexBufferFormat::Float2});
    cx.process_command(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Fragment, 0, {1, 1, 1, 1}});
    return s;
}

// Plays one frame as a sequence of commands and returns the time up to the end of present(). The
// order of state changes must match the index arithmetic in frame_bare, or the two sides no longer
// draw the same frame.
Took frame_through_context(Setup& s) {
    auto& cx = *s.cx;
    // Read before the wall clock here and after it at the end, so the CPU interval slightly
    // encloses the wall interval. frame_bare reads the two clocks in the same order.
    const double cpu = thread_cpu_us();
    auto start = Clock::now();
    cx.process_command(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        cx.process_command(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Vertex, 0, constants_of(i)});
        // Set on even draws only: draws 0 and 1 use texture 0, draws 2 and 3 texture 1, draws 4
        // and 5 texture 0 again.
        if (i % 2 == 0) cx.process_command(c3d::SetTextureAt{0, s.textures[(i / 2) % 2], false});
        // Changes at draws 0, 10, 20 and so on. Draws 0 to 9 blend with one minus source alpha;
        // draws 10 to 19 use zero and so replace what is there.
        if (i % 10 == 0)
            cx.process_command(c3d::SetBlendFactors{pennon_render::Context3DBlendFactor::One,
                                                    (i / 10) % 2
                                                        ? pennon_render::Context3DBlendFactor::Zero
                                                        : pennon_render::Context3DBlendFactor::OneMinusSourceAlpha});
        // Starts at index 0 and draws two triangles, the six indices of the quad.
        cx.process_command(c3d::DrawTriangles{s.ib, 0, 2});
    }
    cx.present();
    const Took took{std::chrono::duration<double, std::micro>(Clock::now() - start).count(), thread_cpu_us() - cpu};
    // Outside both clocks: lets the GPU finish, so that the next measurement starts with an idle
    // queue.
    s.d->device.poll(true);
    return took;
}

// The bare side: the same two pipelines, two descriptor sets and buffers,
// made through the layer once; each draw its own pass, command buffer and
// submission, its constants copied in from a mapped staging buffer first.
struct Bare {
    // Index 0 blends premultiplied alpha and index 1 replaces, the two states that the context
    // side switches between. `groups` is indexed by texture in the same way.
    RenderPipeline pipelines[2];
    BindGroup groups[2];
    // `vertices` and `indices` are the context's own buffers; the two uniform buffers and
    // `staging` belong to the bare side.
    Buffer vertex_uniforms, fragment_uniforms, staging, vertices, indices;
    Texture target;
    VkCommandPool pool = VK_NULL_HANDLE;
    // One for each draw. All of them may be pending at once, and a pending command buffer must not
    // be recorded again, so they can't be shared within a frame.
    std::vector<VkCommandBuffer> cbs;
    VkSemaphore timeline = VK_NULL_HANDLE;
    std::uint64_t value = 0;
    std::uint8_t* mapped = nullptr;
};

Bare make_bare(Setup& s) {
    Bare b;
    const Device& d = s.d->device;
    auto formats = agal_ir::attribute_formats_from_bytes({1, 1, 255, 255, 255, 255, 255, 255});
    // Turns the context's parsed programs into GLSL and compiles that, so the bare pipelines run
    // shaders derived from the same AGAL. Both stages are built with the same attribute formats.
    auto vm = agal_ir::IrBuilder::build_module(s.program->vertex, formats);
    auto fm = agal_ir::IrBuilder::build_module(s.program->fragment, formats);
    auto vs = pennon_runtime_glsl::compile_glsl(vm->glsl, pennon_runtime_glsl::Stage::Vertex);
    auto fs = pennon_runtime_glsl::compile_glsl(fm->glsl, pennon_runtime_glsl::Stage::Fragment);
    // The binding numbers are repeated in the bind groups below, including the jump to 10 for the
    // texture, and they have to agree with the generated shaders.
    BindGroupLayoutEntry entries[] = {{0, StageVertex, BindingType::UniformBuffer},
                                      {1, StageFragment, BindingType::UniformBuffer},
                                      {2, StageFragment, BindingType::Sampler},
                                      {10, StageFragment, BindingType::SampledTexture}};
    auto layout = d.create_bind_group_layout(entries);
    RenderPipelineDescriptor desc;
    desc.layout = d.create_pipeline_layout(std::span(&layout, 1));
    desc.vertex = d.create_shader_module(*vs);
    desc.fragment = d.create_shader_module(*fs);
    // Two vertex slots with a stride of 16, one reading at offset 0 and the other at offset 8.
    // Both are fed from one interleaved buffer, which is why frame_bare binds that buffer twice.
    desc.buffers = {{16, {{VertexFormat::Float32x2, 0, 0}}}, {16, {{VertexFormat::Float32x2, 8, 1}}}};
    desc.blend = BlendMode::PremultipliedAlpha;
    b.pipelines[0] = d.create_render_pipeline(desc);
    // The description is reused and only the blend differs. Both pipelines therefore share one
    // layout, and either bind group can be used with either pipeline.
    desc.blend = BlendMode::Replace;
    b.pipelines[1] = d.create_render_pipeline(desc);
    // 2048 bytes are 128 registers of four floats, and the 448 bytes of the next buffer are 28
    // registers. The arrays in frame_bare have the same sizes, as 512 and 112 floats.
    b.vertex_uniforms = d.create_buffer({"vc", 2048, BufferUniform | BufferCopyDst, false});
    b.fragment_uniforms = d.create_buffer({"fc", 448, BufferUniform | BufferCopyDst, false});
    // Each draw has its own slice, so the CPU can write later constants while the GPU is still
    // copying earlier ones. A slice holds 2048 + 448 = 2496 bytes, rounded up to 2560, a multiple
    // of 256.
    b.staging = d.create_buffer({"staging", kDraws * 2560ull, BufferMapWrite | BufferCopySrc, true});
    b.mapped = buffer_mapped_range(b.staging, 0, kDraws * 2560ull).data();
    auto sampler = d.create_sampler({AddressMode::ClampToEdge, FilterMode::Linear});
    for (int t = 0; t < 2; ++t) {
        BindGroupEntry g[4];
        g[0].binding = 0, g[0].buffer = b.vertex_uniforms;
        g[1].binding = 1, g[1].buffer = b.fragment_uniforms;
        g[2].binding = 2, g[2].sampler = sampler;
        g[3].binding = 10, g[3].texture = s.textures[t]->texture;
        b.groups[t] = d.create_bind_group(layout, g);
    }
    b.vertices = s.vb->buffer;
    b.indices = s.ib->buffer;
    b.target = d.create_texture(
        {"bare target", {kSize, kSize, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    VkDevice device = d.impl()->device;
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    // Command buffers from this pool go to the layer's queue, so the pool must be of that queue's
    // family.
    pool.queueFamilyIndex = d.impl()->adapter->queue_family;
    vkCreateCommandPool(device, &pool, nullptr, &b.pool);
    b.cbs.resize(kDraws);
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = b.pool;
    allocate.commandBufferCount = kDraws;
    vkAllocateCommandBuffers(device, &allocate, b.cbs.data());
    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    // One number per draw is signalled on this single semaphore, and one wait for the last number
    // ends the frame.
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
    vkCreateSemaphore(device, &semaphore, nullptr, &b.timeline);
    return b;
}

// Records and submits each draw separately: constants into the staging slice, copies into the
// uniform buffers, a barrier, then a pass with one quad. Every command buffer must be in its
// initial state on entry, which the pool reset at the end of the previous call ensures.
Took frame_bare(Setup& s, Bare& b) {
    auto& impl = *s.d->device.impl();
    VkDevice device = impl.device;
    // Filled with zeros before the clocks start. The loop overwrites only the first 64 bytes, the
    // four matrix rows, yet all 2048 bytes are copied for every draw.
    std::array<float, 512> vertex_constants{};
    const std::array<float, 112> fragment_constants{1, 1, 1, 1};
    const double cpu = thread_cpu_us();
    auto start = Clock::now();
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        auto m = constants_of(i);
        std::memcpy(vertex_constants.data(), m.data(), 64);
        std::uint8_t* slice = b.mapped + std::size_t(i) * 2560;
        std::memcpy(slice, vertex_constants.data(), 2048);
        std::memcpy(slice + 2048, fragment_constants.data(), 448);
        VkCommandBuffer cb = b.cbs[i];
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(cb, &begin);
        // Both copies read from this draw's slice and write to the start of their uniform buffer.
        // Draw 3 reads 2048 bytes at 7680 and 448 bytes at 9728.
        VkBufferCopy copies[2] = {{VkDeviceSize(i) * 2560, 0, 2048}, {VkDeviceSize(i) * 2560 + 2048, 0, 448}};
        vkCmdCopyBuffer(cb, b.staging->buffer, b.vertex_uniforms->buffer, 1, &copies[0]);
        vkCmdCopyBuffer(cb, b.staging->buffer, b.fragment_uniforms->buffer, 1, &copies[1]);
        // Makes the copied constants visible to the uniform reads of both shader stages. Without
        // it the draw could run with the constants from before the copy.
        VkMemoryBarrier2 after_copy{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
        after_copy.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
        after_copy.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        after_copy.dstStageMask = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
        after_copy.dstAccessMask = VK_ACCESS_2_UNIFORM_READ_BIT;
        VkImageMemoryBarrier2 image{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        image.srcStageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
        image.srcAccessMask = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
        image.dstStageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
        image.dstAccessMask = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
        // Only the first pass may discard the target. Every later one has to name the layout the
        // previous pass left, because it draws on top of the quads already there.
        image.oldLayout = i == 0 ? VK_IMAGE_LAYOUT_UNDEFINED : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        image.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        image.srcQueueFamilyIndex = image.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        image.image = b.target->image;
        image.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.memoryBarrierCount = 1;
        dependency.pMemoryBarriers = &after_copy;
        dependency.imageMemoryBarrierCount = 1;
        dependency.pImageMemoryBarriers = &image;
        vkCmdPipelineBarrier2(cb, &dependency);
        VkRenderingAttachmentInfo color{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        color.imageView = b.target->view;
        color.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // Goes together with the layout choice above: clear once, then load, so that the quads of
        // the frame add up in one picture.
        color.loadOp = i == 0 ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
        rendering.renderArea = {{0, 0}, {kSize, kSize}};
        rendering.layerCount = 1;
        rendering.colorAttachmentCount = 1;
        rendering.pColorAttachments = &color;
        vkCmdBeginRendering(cb, &rendering);
        // Starts at the bottom with a negative height, so that y = +1 in clip space lands in the
        // top row, as WebGPU has it.
        VkViewport viewport{0, float(kSize), float(kSize), -float(kSize), 0, 1};
        vkCmdSetViewport(cb, 0, 1, &viewport);
        vkCmdSetScissor(cb, 0, 1, &rendering.renderArea);
        // Draws 0 to 9 take pipeline 0, draws 10 to 19 pipeline 1, and so on, the rhythm of
        // SetBlendFactors on the context side.
        const auto& pipeline = b.pipelines[(i / 10) % 2];
        // A new command buffer inherits no state, so viewport, pipeline, sets and buffers are
        // bound again for each draw, even where nothing has changed since the last one.
        vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
        vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->desc.layout->layout, 0, 1,
                                &b.groups[(i / 2) % 2]->set, 0, nullptr);
        VkBuffer vbs[2] = {b.vertices->buffer, b.vertices->buffer};
        VkDeviceSize offsets[2] = {0, 0};
        vkCmdBindVertexBuffers(cb, 0, 2, vbs, offsets);
        vkCmdBindIndexBuffer(cb, b.indices->buffer, 0, VK_INDEX_TYPE_UINT32);
        vkCmdDrawIndexed(cb, 6, 1, 0, 0, 0);
        vkCmdEndRendering(cb);
        vkEndCommandBuffer(cb);
        VkCommandBufferSubmitInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
        cb_info.commandBuffer = cb;
        VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
        signal.semaphore = b.timeline;
        // Values keep rising across frames: the first frame signals 1 to 1000 and the second goes
        // on at 1001.
        signal.value = ++b.value;
        signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
        submit.commandBufferInfoCount = 1;
        submit.pCommandBufferInfos = &cb_info;
        submit.signalSemaphoreInfoCount = 1;
        submit.pSignalSemaphoreInfos = &signal;
        // Released at the end of the loop body, so the lock is taken and dropped once per
        // submission, and that cost is part of the measured time.
        std::lock_guard guard(impl.queue_lock);
        vkQueueSubmit2(impl.queue, 1, &submit, VK_NULL_HANDLE);
    }
    const Took took{std::chrono::duration<double, std::micro>(Clock::now() - start).count(), thread_cpu_us() - cpu};
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &b.timeline;
    // b.value is now the number of the last draw. Timeline values only rise, so reaching it means
    // that every earlier submission has signalled too.
    wait.pValues = &b.value;
    vkWaitSemaphores(device, &wait, UINT64_MAX);
    // Returns all 1000 command buffers to their initial state in one call. This is allowed only
    // after the wait, when none of them is pending.
    vkResetCommandPool(device, b.pool, 0);
    return took;
}

// Works on a copy and needs at least one element. For 30 values it returns index 15, the 16th
// smallest, which is the upper of the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    // Exactly "context" or "bare" limits the run to one side; no argument, or any other word, runs
    // both.
    const std::string_view only = argc > 1 ? argv[1] : "";
    Setup setup = make_setup();
    // Must come after make_setup, because it compiles the setup's program and takes over its
    // buffers and textures.
    Bare bare = make_bare(setup);
    std::vector<double> context_us, bare_us, context_cpu, bare_cpu;
    for (std::uint32_t round = 0; round < kRounds + 3; ++round) {
        // Alternate, so that both see the same machine; the first rounds warm up.
        if (only != "bare") {
            const Took c = frame_through_context(setup);
            // The comma joins both pushes under the one condition, so wall and CPU times are
            // always recorded together and both vectors stay equally long.
            if (round >= 3) context_us.push_back(c.wall), context_cpu.push_back(c.cpu);
        }
        if (only != "context") {
            const Took b = frame_bare(setup, bare);
            if (round >= 3) bare_us.push_back(b.wall), bare_cpu.push_back(b.cpu);
        }
    }
    // median() indexes into its vector, so the side that did not run gets a single element of 1.
    // Its row and the ratios are still printed in that mode but compare nothing.
    if (only == "bare") context_us = context_cpu = {1};
    if (only == "context") bare_us = bare_cpu = {1};
    const double c = median(context_us), b = median(bare_us);
    const double cc = median(context_cpu), bc = median(bare_cpu);
    std::printf("A Stage3D frame of %u DrawTriangles with state changes (medians of %u, GPU work excluded)\n", kDraws,
                kRounds);
    std::printf("                        time passed    main thread's CPU time\n");
    std::printf("  through GpuContext3D: %9.1f us   %9.1f us\n", c, cc);
    std::printf("  bare Vulkan:          %9.1f us   %9.1f us\n", b, bc);
    std::printf("  ratio context / bare: %9.2f      %9.2f      (goal <= 1.5)\n", c / b, cc / bc);
    VkDevice device = setup.d->device.impl()->device;
    // The semaphore and the pool were made with bare calls and are released the same way, while
    // `setup` still holds the device. Each frame_bare waited for its last submission, so both are
    // idle by now.
    vkDestroySemaphore(device, bare.timeline, nullptr);
    vkDestroyCommandPool(device, bare.pool, nullptr);
    return 0;
}
