// Fetch passes on Vulkan: a render pass object whose one subpass has the colour
// attachment also as input attachment 0, both in the general layout, with
// rasterization-order access (VK_EXT_rasterization_order_attachment_access), so
// that a fragment reading the attachment sees what the fragments drawn before
// it wrote, without barriers. Dynamic rendering has no input attachments on the
// drivers this runs on, so pipelines drawn in such a pass are made for it.
#include "render/webgpu/vk_internal.hpp"

namespace pennon_webgpu {

namespace {

VkAttachmentLoadOp fetch_load_op(LoadOp op) {
    return op == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
}
VkAttachmentStoreOp fetch_store_op(bool store) {
    return store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
}

// The key of the pass a pipeline is made for: load and store operations do not
// matter for that (any pass of the same attachments is compatible).
FetchPassKey pipeline_pass_key(const RenderPipelineDescriptor& desc) {
    FetchPassKey key;
    key.format = desc.color_format;
    key.sample_count = desc.sample_count;
    key.resolve = desc.sample_count > 1;
    key.stencil = desc.stencil.has_value();
    return key;
}

// Keeps a pass's framebuffer until the work recorded with it is done.
struct FetchFramebuffer {
    std::shared_ptr<DeviceImpl> device;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    ~FetchFramebuffer() {
        if (framebuffer) vkDestroyFramebuffer(device->device, framebuffer, nullptr);
    }
};

}  // namespace

// Builds the number under which render_passes stores a pass, so keys that need different passes
// must not pack alike. Each field has bits of its own: a 4-sample, resolving key that stores its
// colour and sets nothing else gives 0x400 | 0x1000 | 0x10000 = 0x11400, plus the format in the
// low byte. A new field needs bits from 21 up.
std::uint32_t FetchPassKey::packed() const {
    // The format must stay below 256, or it would run into the sample count at bit 8.
    std::uint32_t k = static_cast<std::uint32_t>(format);
    k |= (sample_count & 0xFu) << 8;
    k |= (resolve ? 1u : 0u) << 12;
    k |= (stencil ? 1u : 0u) << 13;
    k |= (color_load == LoadOp::Load ? 1u : 0u) << 14;
    k |= (stencil_load == LoadOp::Load ? 1u : 0u) << 15;
    k |= (color_store ? 1u : 0u) << 16;
    k |= (stencil_store ? 1u : 0u) << 17;
    // Three cases need two bits, 18 and 19: 0 for no depth operation, 1 for a clear, 2 for a load.
    // That is why the next flag starts at bit 20.
    k |= (depth_load ? (*depth_load == LoadOp::Load ? 2u : 1u) : 0u) << 18;
    k |= (stale ? 1u : 0u) << 20;
    return k;
}

VkSampleCountFlagBits fetch_samples(const FetchPassKey& key) {
    return key.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
}

// Appends the resolve and then the depth-stencil attachment to the caller's colour attachments;
// begin_fetch_render_pass lists its views in the same order, so the two must change together. It
// writes to render_passes without locking, so the caller must hold render_pass_lock, as
// fetch_render_pass does.
VkRenderPass make_fetch_render_pass(DeviceImpl& d, const FetchPassKey& key,
                                    std::vector<VkAttachmentDescription> attachments, std::uint32_t drawn) {
    const VkAttachmentReference input_ref{0, VK_IMAGE_LAYOUT_GENERAL};
    const VkAttachmentReference color_ref{drawn, VK_IMAGE_LAYOUT_GENERAL};
    VkAttachmentReference resolve_ref{VK_ATTACHMENT_UNUSED, VK_IMAGE_LAYOUT_UNDEFINED};
    VkAttachmentReference stencil_ref{VK_ATTACHMENT_UNUSED, VK_IMAGE_LAYOUT_UNDEFINED};
    if (key.resolve) {
        // Copied from the first colour attachment for its format, since a resolve needs the same
        // format with one sample. The old contents are not loaded because the resolve overwrites
        // them.
        VkAttachmentDescription resolve = attachments.front();
        resolve.samples = VK_SAMPLE_COUNT_1_BIT;
        resolve.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        resolve.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        resolve.initialLayout = resolve.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // The index is the size before the push: with one colour attachment the resolve becomes 1
        // and the stencil below 2, or 1 without a resolve.
        resolve_ref = {static_cast<std::uint32_t>(attachments.size()), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        attachments.push_back(resolve);
    }
    if (key.stencil) {
        VkAttachmentDescription stencil{};
        stencil.format = vk_format(TextureFormat::Depth24PlusStencil8);
        stencil.samples = fetch_samples(key);
        // Without a depth operation in the key, depth is neither loaded nor stored, while stencil
        // still follows its own operations. With one, depth shares the store choice of stencil.
        stencil.loadOp = key.depth_load ? fetch_load_op(*key.depth_load) : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        stencil.storeOp = key.depth_load ? fetch_store_op(key.stencil_store) : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        stencil.stencilLoadOp = fetch_load_op(key.stencil_load);
        stencil.stencilStoreOp = fetch_store_op(key.stencil_store);
        stencil.initialLayout = stencil.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        stencil_ref = {static_cast<std::uint32_t>(attachments.size()),
                       VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
        attachments.push_back(stencil);
    }
    VkSubpassDescription subpass{};
    subpass.flags = VK_SUBPASS_DESCRIPTION_RASTERIZATION_ORDER_ATTACHMENT_COLOR_ACCESS_BIT_EXT;
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.inputAttachmentCount = 1;
    subpass.pInputAttachments = &input_ref;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &color_ref;
    if (key.resolve) subpass.pResolveAttachments = &resolve_ref;
    if (key.stencil) subpass.pDepthStencilAttachment = &stencil_ref;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = static_cast<std::uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    if (vkCreateRenderPass(d.device, &info, nullptr, &pass) != VK_SUCCESS) return VK_NULL_HANDLE;
    d.render_passes.emplace(key.packed(), pass);
    return pass;
}

VkRenderPass fetch_render_pass(DeviceImpl& d, const FetchPassKey& key) {
    // Held across lookup and creation, so two threads asking for the same key cannot both create a
    // pass.
    std::lock_guard guard(d.render_pass_lock);
    if (auto found = d.render_passes.find(key.packed()); found != d.render_passes.end()) return found->second;
    VkAttachmentDescription color{};
    color.format = vk_format(key.format);
    color.samples = fetch_samples(key);
    color.loadOp = fetch_load_op(key.color_load);
    color.storeOp = fetch_store_op(key.color_store);
    color.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    color.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The pass makes no layout change for the colour image, which must already be in the general
    // layout when the pass begins.
    color.initialLayout = color.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    return make_fetch_render_pass(d, key, {color}, 0);
}

VkPipeline make_fetch_pipeline(DeviceImpl& d, const RenderPipelineDescriptor& desc) {
    VkRenderPass pass = fetch_render_pass(d, pipeline_pass_key(desc));
    if (!pass) return VK_NULL_HANDLE;
    PipelineInfo o;
    if (describe_pipeline(desc, d.limits, o)) return VK_NULL_HANDLE;
    o.info.pNext = nullptr;  // a render pass object, not dynamic rendering
    o.info.renderPass = pass;
    o.info.subpass = 0;
    // Vulkan allows this flag only with a subpass that carries the matching rasterization-order
    // flag, which make_fetch_render_pass sets.
    o.color_blend.flags = VK_PIPELINE_COLOR_BLEND_STATE_CREATE_RASTERIZATION_ORDER_ATTACHMENT_ACCESS_BIT_EXT;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vkCreateGraphicsPipelines(d.device, d.pipeline_cache, 1, &o.info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return pipeline;
}

// A pipeline described with fetch is used as it stands. Any other gets a twin on first request,
// kept in fetch_twin; twin_lock stops two threads from making it twice. If that fails the twin
// stays null, so the caller gets null and the next call tries again.
VkPipeline pipeline_for_fetch_pass(const RenderPipelineImpl& p) {
    if (p.desc.fetch) return p.pipeline;
    std::lock_guard guard(p.twin_lock);
    if (!p.fetch_twin) p.fetch_twin = make_fetch_pipeline(*p.device, p.desc);
    return p.fetch_twin;
}

bool begin_fetch_render_pass(EncoderImpl& e, VkCommandBuffer cb, VkRenderPass pass, std::vector<VkImageView> views) {
    const ColorAttachment& a = e.pass.color_attachments[0];
    // Vulkan matches clear values to attachments by index, so this list grows in step with views:
    // with one colour view, a resolve and a stencil, the stencil's value must sit at index 2.
    std::vector<VkClearValue> clears(views.size());
    for (auto& clear : clears) {
        clear.color.float32[0] = static_cast<float>(a.clear.r);
        clear.color.float32[1] = static_cast<float>(a.clear.g);
        clear.color.float32[2] = static_cast<float>(a.clear.b);
        clear.color.float32[3] = static_cast<float>(a.clear.a);
    }
    if (a.resolve_target) {
        views.push_back(a.resolve_target->view);
        // A placeholder, not used because the resolve attachment is not cleared; it keeps the
        // stencil value at its index.
        clears.emplace_back();
    }
    if (const auto& ds = e.pass.depth_stencil) {
        views.push_back(ds->view->view);
        VkClearValue clear{};
        clear.depthStencil = {ds->depth_clear, ds->stencil_clear};
        clears.push_back(clear);
    }
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = static_cast<std::uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = e.pass_size.width;
    info.height = e.pass_size.height;
    info.layers = 1;
    auto framebuffer = std::make_shared<FetchFramebuffer>();
    framebuffer->device = e.device;
    if (vkCreateFramebuffer(e.device->device, &info, nullptr, &framebuffer->framebuffer) != VK_SUCCESS) {
        // The handle is undefined after a failed call; null keeps the destructor from destroying
        // it.
        framebuffer->framebuffer = VK_NULL_HANDLE;
        return false;
    }
    e.keep.push_back(framebuffer);
    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    begin.renderPass = pass;
    begin.framebuffer = framebuffer->framebuffer;
    begin.renderArea = {{0, 0}, {e.pass_size.width, e.pass_size.height}};
    begin.clearValueCount = static_cast<std::uint32_t>(clears.size());
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(cb, &begin, VK_SUBPASS_CONTENTS_INLINE);
    return true;
}

// Turns the encoder's current pass into a key with its real load and store operations. On the path
// through fetch_render_pass, false means the pass object or framebuffer could not be made and
// nothing was begun in cb.
bool begin_fetch_pass(EncoderImpl& e, VkCommandBuffer cb) {
    const ColorAttachment& a = e.pass.color_attachments[0];
    FetchPassKey key;
    key.format = a.view->desc.format;
    key.sample_count = a.view->desc.sample_count;
    key.resolve = a.resolve_target != nullptr;
    key.color_load = a.load;
    key.color_store = a.store;
    if (const auto& ds = e.pass.depth_stencil) {
        key.stencil = true;
        key.stencil_load = ds->stencil_load;
        key.stencil_store = ds->store;
        key.depth_load = ds->depth_load;
    }
    if (e.device->stale_fetch.load()) return begin_stale_fetch_pass(e, cb, key);
    VkRenderPass pass = fetch_render_pass(*e.device, key);
    if (!pass) return false;
    return begin_fetch_render_pass(e, cb, pass, {a.view->view});
}

}  // namespace pennon_webgpu
