// A test switch that makes framebuffer fetch misbehave as some drivers do: the
// fragments of a fetch pass read a stale copy of the target, as it was when the
// pass began, instead of what the draws before them wrote. The pass draws into
// a twin of the target and reads the target itself (left unwritten) as its
// input attachment; the twin is copied back when the pass ends.
#include "render/webgpu/vk_internal.hpp"

namespace pennon_webgpu {

namespace {

// Attachment 0 the target (read only), 1 the twin drawn into, then the resolve
// target and the stencil as the ordinary fetch pass has them, so its pipelines
// draw here too.
VkRenderPass stale_fetch_render_pass(DeviceImpl& d, const FetchPassKey& key) {
    std::lock_guard guard(d.render_pass_lock);
    if (auto found = d.render_passes.find(key.packed()); found != d.render_passes.end()) return found->second;
    VkAttachmentDescription target{};
    target.format = vk_format(key.format);
    target.samples = fetch_samples(key);
    target.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;  // cleared ahead of the pass when it clears
    target.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    target.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    target.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    target.initialLayout = target.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    VkAttachmentDescription twin_attachment = target;
    twin_attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;  // filled ahead of the pass
    return make_fetch_render_pass(d, key, {target, twin_attachment}, 1);
}

// A twin of the target's size, format and samples, in the general layout for its whole life.
std::shared_ptr<TextureImpl> make_stale_twin(EncoderImpl& e, const TextureImpl& target) {
    DeviceImpl& d = *e.device;
    auto twin = std::make_shared<TextureImpl>();
    twin->device = e.device;
    twin->desc = target.desc;
    twin->format = target.format;
    twin->is_image = true;
    twin->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = target.format;
    info.extent = {e.pass_size.width, e.pass_size.height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = target.desc.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(d.device, &info, nullptr, &twin->image) != VK_SUCCESS) {
        twin->image = VK_NULL_HANDLE;
        return nullptr;
    }
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(d.device, twin->image, &requirements);
    auto memory = d.allocate(requirements, false, false);
    if (!memory) return nullptr;
    twin->memory = *memory;
    vkBindImageMemory(d.device, twin->image, reinterpret_cast<VkDeviceMemory>(memory->memory), memory->offset);
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = twin->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = target.format;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (vkCreateImageView(d.device, &view, nullptr, &twin->view) != VK_SUCCESS) {
        twin->view = VK_NULL_HANDLE;
        return nullptr;
    }
    twin->valid = true;
    return twin;
}

// Where fetch passes use their attachment: the stages and accesses the encoder's
// own barriers name, so that they chain with these.
constexpr VkPipelineStageFlags2 kStaleAttachmentStages =
    VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
constexpr VkAccessFlags2 kStaleAttachmentAccess = VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT |
                                                  VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT |
                                                  VK_ACCESS_2_INPUT_ATTACHMENT_READ_BIT;

constexpr VkImageLayout kStaleGeneral = VK_IMAGE_LAYOUT_GENERAL;
constexpr VkImageLayout kStaleSource = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
constexpr VkImageLayout kStaleDestination = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;

VkImageMemoryBarrier2 stale_barrier(VkImage image, VkPipelineStageFlags2 src_stages, VkAccessFlags2 src_access,
                                    VkImageLayout from, VkPipelineStageFlags2 dst_stages, VkAccessFlags2 dst_access,
                                    VkImageLayout to) {
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = src_stages;
    b.srcAccessMask = src_access;
    b.dstStageMask = dst_stages;
    b.dstAccessMask = dst_access;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    return b;
}

void stale_barriers(VkCommandBuffer cb, std::initializer_list<VkImageMemoryBarrier2> barriers) {
    VkDependencyInfo info{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    info.imageMemoryBarrierCount = static_cast<std::uint32_t>(barriers.size());
    info.pImageMemoryBarriers = barriers.begin();
    vkCmdPipelineBarrier2(cb, &info);
}

void stale_copy(VkCommandBuffer cb, VkImage from, VkImage to, Extent3d size) {
    VkImageCopy region{};
    region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {size.width, size.height, 1};
    vkCmdCopyImage(cb, from, kStaleSource, to, kStaleDestination, 1, &region);
}

}  // namespace

void Device::stale_fetch_for_test(bool on) const { impl_->stale_fetch.store(on); }

bool begin_stale_fetch_pass(EncoderImpl& e, VkCommandBuffer cb, FetchPassKey key) {
    const ColorAttachment& a = e.pass.color_attachments[0];
    key.stale = true;
    VkRenderPass pass = stale_fetch_render_pass(*e.device, key);
    auto twin = pass ? make_stale_twin(e, *a.view) : nullptr;
    if (!twin) return false;
    e.keep.push_back(twin);
    e.stale_twin = twin;
    // The target as the pass begins (cleared first when the pass clears it) is what its fragments read.
    const VkImage target = a.view->image;
    constexpr auto copy = VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_CLEAR_BIT;
    stale_barriers(cb, {stale_barrier(target, kStaleAttachmentStages, kStaleAttachmentAccess, kStaleGeneral, copy,
                                      VK_ACCESS_2_TRANSFER_READ_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT,
                                      a.load == LoadOp::Load ? kStaleSource : kStaleDestination),
                        stale_barrier(twin->image, VK_PIPELINE_STAGE_2_NONE, 0, VK_IMAGE_LAYOUT_UNDEFINED, copy,
                                      VK_ACCESS_2_TRANSFER_WRITE_BIT, kStaleDestination)});
    VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (a.load == LoadOp::Load) {
        stale_copy(cb, target, twin->image, e.pass_size);
    } else {
        VkClearColorValue colour{};
        colour.float32[0] = static_cast<float>(a.clear.r);
        colour.float32[1] = static_cast<float>(a.clear.g);
        colour.float32[2] = static_cast<float>(a.clear.b);
        colour.float32[3] = static_cast<float>(a.clear.a);
        vkCmdClearColorImage(cb, target, kStaleDestination, &colour, 1, &whole);
        vkCmdClearColorImage(cb, twin->image, kStaleDestination, &colour, 1, &whole);
    }
    stale_barriers(cb, {stale_barrier(target, copy, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                                      a.load == LoadOp::Load ? kStaleSource : kStaleDestination, kStaleAttachmentStages,
                                      kStaleAttachmentAccess, kStaleGeneral),
                        stale_barrier(twin->image, copy, VK_ACCESS_2_TRANSFER_WRITE_BIT, kStaleDestination,
                                      kStaleAttachmentStages, kStaleAttachmentAccess, kStaleGeneral)});
    return begin_fetch_render_pass(e, cb, pass, {a.view->view, twin->view});
}

void end_stale_fetch_pass(EncoderImpl& e, VkCommandBuffer cb) {
    auto twin = std::move(e.stale_twin);
    if (!twin) return;
    const ColorAttachment& a = e.pass.color_attachments[0];
    const VkImage target = a.view->image;
    constexpr auto copy = VK_PIPELINE_STAGE_2_COPY_BIT;
    stale_barriers(cb, {stale_barrier(target, kStaleAttachmentStages, kStaleAttachmentAccess, kStaleGeneral, copy,
                                      VK_ACCESS_2_TRANSFER_WRITE_BIT, kStaleDestination),
                        stale_barrier(twin->image, kStaleAttachmentStages, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                                      kStaleGeneral, copy, VK_ACCESS_2_TRANSFER_READ_BIT, kStaleSource)});
    stale_copy(cb, twin->image, target, e.pass_size);
    stale_barriers(cb, {stale_barrier(target, copy, VK_ACCESS_2_TRANSFER_WRITE_BIT, kStaleDestination,
                                      kStaleAttachmentStages, kStaleAttachmentAccess, kStaleGeneral)});
}

}  // namespace pennon_webgpu
