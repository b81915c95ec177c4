// Showing a CPU-drawn 1080p picture of the Flash-like scene with 5% of its
// rows changed per frame: through the presenter and the hybrid renderer's
// upload path (changed rows only), beside the same rows uploaded with bare
// Vulkan (a persistently mapped staging buffer and vkCmdCopyBufferToImage in
// one submission), in one process. Only the CPU time of the main thread is
// timed; the GPU's work is waited for outside the timed part. Prints the
// medians and their ratio, and the belt strategy's as information.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/presenter/presenter_window.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace pennon_webgpu;
namespace gpu = pennon_render_gpu;
namespace pr = pennon_render;
namespace scene = bench_scene::swf_shapes;
using Clock = std::chrono::steady_clock;
using pennon_render_software::engine::PixelRect;

namespace {

constexpr std::uint32_t W = 1920, H = 1080;
// 1080 / 20 = 54 rows, the height of the band that each frame replaces.
constexpr std::uint32_t kRows = H / 20;  // 5 %
constexpr std::uint32_t kRounds = 200;

// Draws the scene once on the software renderer and returns it as tightly packed pixels, one
// 32-bit value each. Called twice with different steps, it gives two pictures that differ only
// through the moved fills.
std::vector<std::uint32_t> cpu_picture(int step) {
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const auto made = scene::make_scene();
    auto bitmap = cpu->register_bitmap(scene::texture());
    const auto shapes = scene::register_all(*made, *cpu, *bitmap);
    auto commands = scene::commands_with_blends(*made, shapes, W, H, [&](std::size_t fill) {
        pr::Transform t;
        // Moves fills 3, 23, 43 and so on to the right. A twip is a twentieth of a pixel, so step
        // 4 means 80 twips, or 4 pixels, and step 0 leaves the scene as it is.
        if (fill % 20 == 3) t.matrix.tx = swf::Twips{20 * step};
        return t;
    });
    auto target = cpu->create_empty_texture(W, H);
    auto sync = cpu->render_offscreen(*target, std::move(commands), pr::StageQuality::High, {0, 0, W, H});
    std::vector<std::uint32_t> out(std::size_t{W} * H);
    (void)cpu->resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        // `row` is the distance in bytes between source rows and may exceed W * 4, so the rows are
        // copied one by one and any padding is left behind.
        for (std::uint32_t y = 0; y < H; ++y)
            std::memcpy(out.data() + std::size_t{y} * W, rows.data() + std::size_t{y} * row, W * 4);
    });
    return out;
}

// Frame n's picture: the first picture with a band of 5 % of the rows taken from the second.
PixelRect next_frame(std::vector<std::uint32_t>& picture, const std::vector<std::uint32_t>& a,
                     const std::vector<std::uint32_t>& b, std::uint32_t n) {
    // Scatters the bands over the picture: frames 0, 1 and 2 start at rows 0, 97 and 194, and
    // frame 11 wraps to 1067 - 1026 = 41. The remainder is at most 1025, so the band ends at row
    // 1079 at the latest and stays inside the picture.
    const std::uint32_t y = (n * 97) % (H - kRows);
    // Odd frames take the band from `b`, even ones from `a`. Bands of earlier frames stay in
    // `picture`, so it is a running mix of both, and a target stays equal to it only if it
    // receives every returned rectangle.
    const auto& from = n % 2 ? b : a;
    std::memcpy(picture.data() + std::size_t{y} * W, from.data() + std::size_t{y} * W, std::size_t{kRows} * W * 4);
    return {0, y, W, kRows};
}

// State of the bare upload path across frames. `mapped` points into the memory of `staging` and is
// valid only while that buffer lives and stays mapped. `first` is true until the target has been
// through its first layout transition.
struct Bare {
    Buffer staging;
    Texture target;
    std::uint8_t* mapped = nullptr;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    VkSemaphore timeline = VK_NULL_HANDLE;
    std::uint64_t value = 0;
    bool first = true;
};

Bare make_bare(gpu::Descriptors& d) {
    Bare b;
    // Room for a whole picture, 1920 * 1080 * 4 = 8,294,400 bytes, mapped from creation on. A band
    // is written at the place it has in the picture, so no offsets have to be managed.
    b.staging =
        d.device.create_buffer({"bare staging", std::uint64_t{W} * H * 4, BufferMapWrite | BufferCopySrc, true});
    b.mapped = buffer_mapped_range(b.staging, 0, std::uint64_t{W} * H * 4).data();
    b.target = d.device.create_texture({"bare target", {W, H, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst});
    // The layer's work on the new texture (its first clear) is done before the bare side takes it over.
    d.queue.submit({});
    d.device.poll(true);
    VkDevice device = d.device.impl()->device;
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    // The pool must belong to the family of the layer's queue, since frame_bare submits there.
    pool.queueFamilyIndex = d.device.impl()->adapter->queue_family;
    vkCreateCommandPool(device, &pool, nullptr, &b.pool);
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = b.pool;
    allocate.commandBufferCount = 1;
    vkAllocateCommandBuffers(device, &allocate, &b.cb);
    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
    vkCreateSemaphore(device, &semaphore, nullptr, &b.timeline);
    return b;
}

// Expects a rectangle of full width starting at x = 0: the memcpy moves whole rows and r.x is
// never read. The timed part covers the copy into staging memory, the recording and the submit.
double frame_bare(gpu::Descriptors& d, Bare& b, const std::vector<std::uint32_t>& picture, const PixelRect& r) {
    auto& impl = *d.device.impl();
    const auto start = Clock::now();
    // The band's byte offset is the same in the staging buffer as in the picture. For y = 97 it is
    // 97 * 1920 * 4 = 744,960.
    const std::size_t at = std::size_t{r.y} * W * 4;
    // Writes straight into memory the GPU reads from. This relies on the previous call having
    // waited for its submission before it returned.
    std::memcpy(b.mapped + at, picture.data() + std::size_t{r.y} * W, std::size_t{r.height} * W * 4);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(b.cb, &begin);
    VkImageMemoryBarrier2 image{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    image.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    image.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    image.dstStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    image.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    // Only the first upload may start from an undefined layout, which allows the old contents to
    // be dropped. Later frames replace just 54 rows, so they must name the real layout or the rest
    // of the picture could be lost.
    image.oldLayout = b.first ? VK_IMAGE_LAYOUT_UNDEFINED : VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    image.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    image.srcQueueFamilyIndex = image.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    image.image = b.target->image;
    image.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &image;
    vkCmdPipelineBarrier2(b.cb, &dependency);
    b.first = false;
    // Zero row length and image height mean that the buffer data is packed as tightly as
    // imageExtent says. This is right only because the rectangle is as wide as the picture.
    VkBufferImageCopy region{};
    region.bufferOffset = at;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {0, static_cast<std::int32_t>(r.y), 0};
    region.imageExtent = {r.width, r.height, 1};
    vkCmdCopyBufferToImage(b.cb, b.staging->buffer, b.target->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    vkEndCommandBuffer(b.cb);
    VkCommandBufferSubmitInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    cb_info.commandBuffer = b.cb;
    VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    signal.semaphore = b.timeline;
    // Each submission signals the next higher number, and the wait below asks for exactly that
    // one.
    signal.value = ++b.value;
    signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &cb_info;
    submit.signalSemaphoreInfoCount = 1;
    submit.pSignalSemaphoreInfos = &signal;
    {
        // Vulkan requires that a queue is used by one thread at a time. The layer submits to the
        // same queue, so its lock is taken here too.
        std::lock_guard guard(impl.queue_lock);
        vkQueueSubmit2(impl.queue, 1, &submit, VK_NULL_HANDLE);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &b.timeline;
    wait.pValues = &b.value;
    // Frees both the command buffer and the staging memory for the next frame, outside the timed
    // part.
    vkWaitSemaphores(impl.device, &wait, UINT64_MAX);
    vkResetCommandPool(impl.device, b.pool, 0);
    return us;
}

// Times one upload call. The window passed in decides which upload strategy is measured, and
// everything else is the same for both. The wait afterwards keeps this upload's GPU work out of
// the next measurement.
double frame_presenter(gpu::Descriptors& d, gpu::PresenterWindow<gpu::PictureTarget>& window,
                       const std::vector<std::uint32_t>& picture, const PixelRect& r) {
    const auto start = Clock::now();
    window.upload(picture, W, H, std::span(&r, 1));
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    gpu::waits::wait_on_gpu(d, std::nullopt);
    return us;
}

// Sorts a copy and returns the element at half the size, which for 200 values is the 101st
// smallest. An empty vector is not allowed.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    ::setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    auto instance = Instance::create(desc);
    auto made = gpu::request_adapter_and_device_on(desc.backends, instance, nullptr, PowerPreference::None, false);
    if (!made) {
        std::fprintf(stderr, "no Vulkan device\n");
        return 1;
    }
    auto d = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
    d->wait_limit = std::chrono::seconds(120);
    // Both pictures are drawn before any timing, so the cost of the software renderer never enters
    // the results. They differ by a shift of 4 pixels in every twentieth fill.
    const auto a = cpu_picture(0), b = cpu_picture(4);
    const auto make = [](const gpu::Descriptors&, std::uint32_t w, std::uint32_t h) {
        return gpu::PictureTarget(w, h, TextureFormat::Rgba8Unorm);
    };
    gpu::Presenter<gpu::PictureTarget> decided(d, gpu::PictureTarget(W, H, TextureFormat::Rgba8Unorm), make,
                                               [](std::string_view) { return std::nullopt; });
    decided.decide_uploads();
    gpu::Presenter<gpu::PictureTarget> belted(d, gpu::PictureTarget(W, H, TextureFormat::Rgba8Unorm), make,
                                              [](std::string_view) { return std::nullopt; });
    // A copy of the device's description, so changing its backend affects only the strategy chosen
    // for `belted`; the device itself remains a Vulkan one.
    auto gl = d->info;
    gl.backend = Api::Gl;  // the strategy GL devices get: through the belt
    belted.decide_uploads_for(gl);
    gpu::PresenterWindow<gpu::PictureTarget> window(decided), belt_window(belted);
    Bare bare = make_bare(*d);

    std::vector<std::uint32_t> picture = a;
    // All three targets get the complete picture once, because later frames send only a band. This
    // also brings the bare target past its undefined layout, so every round in the loop takes the
    // path that keeps the contents.
    const PixelRect whole{0, 0, W, H};
    window.upload(picture, W, H, std::span(&whole, 1));
    belt_window.upload(picture, W, H, std::span(&whole, 1));
    frame_bare(*d, bare, picture, {0, 0, W, H});
    gpu::waits::wait_on_gpu(*d, std::nullopt);

    std::vector<double> presenter_us, belt_us, bare_us;
    for (std::uint32_t round = 0; round < kRounds + 5; ++round) {
        // Alternate, so that all see the same machine; the first rounds warm up.
        const auto r = next_frame(picture, a, b, round);
        // All three paths upload the same band of the same picture. It was prepared by next_frame
        // before any of their clocks started.
        const double p = frame_presenter(*d, window, picture, r);
        const double l = frame_presenter(*d, belt_window, picture, r);
        const double v = frame_bare(*d, bare, picture, r);
        // The first five of the 205 rounds are run but not recorded.
        if (round < 5) continue;
        presenter_us.push_back(p);
        belt_us.push_back(l);
        bare_us.push_back(v);
    }
    const double p = median(presenter_us), l = median(belt_us), v = median(bare_us);
    std::printf("A 1080p CPU picture with %u of its rows changed per frame (CPU time, median of %u)\n", kRows, kRounds);
    std::printf("  through the presenter:           %9.1f us\n", p);
    std::printf("  through the presenter's belt:    %9.1f us (information)\n", l);
    std::printf("  bare Vulkan:                     %9.1f us\n", v);
    std::printf("  ratio presenter / bare:          %9.2f (goal <= 1.3)\n", p / v);
    VkDevice device = d->device.impl()->device;
    // Created with bare calls, so released with them, while `d` still keeps the device alive. The
    // last frame_bare has already waited for its submission.
    vkDestroySemaphore(device, bare.timeline, nullptr);
    vkDestroyCommandPool(device, bare.pool, nullptr);
    return 0;
}
