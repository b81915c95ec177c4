// The device: resource creation with the checks WebGPU makes, error scopes,
// the tracking of accesses, and polls that retire finished submissions.
#include "base/log.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <algorithm>
#include <cstring>

namespace pennon_webgpu {

namespace {
constexpr const char* kDeviceTarget = "pennon_webgpu";

// Rounds up by integer division: 10 with alignment 4 gives 13 / 4 * 4 = 12. Multiples come back
// unchanged and 0 stays 0. The alignment must not be zero.
std::uint64_t round_up(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Picks a memory type index. Bit i of `bits` says whether type i is allowed for the resource, as
// in VkMemoryRequirements. The first type with the needed and preferred flags wins; failing that,
// the first one with the needed flags. Empty when no allowed type has what is needed.
std::optional<std::uint32_t> memory_type(const VkPhysicalDeviceMemoryProperties& properties, std::uint32_t bits,
                                         VkMemoryPropertyFlags need, VkMemoryPropertyFlags prefer) {
    std::optional<std::uint32_t> fallback;
    for (std::uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
        if (!(bits & (1u << i))) continue;
        auto flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & need) != need) continue;
        if ((flags & prefer) == prefer) return i;
        if (!fallback) fallback = i;
    }
    return fallback;
}
}  // namespace

VkCompareOp vk_compare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Always: return VK_COMPARE_OP_ALWAYS;
        case CompareFunction::Equal: return VK_COMPARE_OP_EQUAL;
        case CompareFunction::Never: return VK_COMPARE_OP_NEVER;
        case CompareFunction::Less: return VK_COMPARE_OP_LESS;
        case CompareFunction::LessEqual: return VK_COMPARE_OP_LESS_OR_EQUAL;
        case CompareFunction::Greater: return VK_COMPARE_OP_GREATER;
        case CompareFunction::GreaterEqual: return VK_COMPARE_OP_GREATER_OR_EQUAL;
        case CompareFunction::NotEqual: return VK_COMPARE_OP_NOT_EQUAL;
    }
    // Reached only by a value outside the enumerators above; the other mappings here end in a
    // fixed answer for the same reason.
    return VK_COMPARE_OP_ALWAYS;
}

VkStencilOp vk_stencil_op(StencilOperation op) {
    switch (op) {
        case StencilOperation::Keep: return VK_STENCIL_OP_KEEP;
        case StencilOperation::IncrementClamp: return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
        case StencilOperation::DecrementClamp: return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
        case StencilOperation::Zero: return VK_STENCIL_OP_ZERO;
        case StencilOperation::Replace: return VK_STENCIL_OP_REPLACE;
        case StencilOperation::Invert: return VK_STENCIL_OP_INVERT;
        case StencilOperation::IncrementWrap: return VK_STENCIL_OP_INCREMENT_AND_WRAP;
        case StencilOperation::DecrementWrap: return VK_STENCIL_OP_DECREMENT_AND_WRAP;
    }
    return VK_STENCIL_OP_KEEP;
}

VkBlendFactor vk_blend_factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
        case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
        case BlendFactor::Src: return VK_BLEND_FACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrc: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::Dst: return VK_BLEND_FACTOR_DST_COLOR;
        case BlendFactor::OneMinusDst: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    }
    return VK_BLEND_FACTOR_ONE;
}

VkFormat vk_format(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
        case TextureFormat::Bgra8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
        case TextureFormat::R8Unorm: return VK_FORMAT_R8_UNORM;
        case TextureFormat::Rgba16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
        // The depth format is backed by 32-bit float depth with 8-bit stencil, not by a 24-bit
        // one. Pipelines and images both go through this function, so their formats agree.
        case TextureFormat::Depth24PlusStencil8: return VK_FORMAT_D32_SFLOAT_S8_UINT;
        case TextureFormat::R32Float: return VK_FORMAT_R32_SFLOAT;
        case TextureFormat::Rg32Float: return VK_FORMAT_R32G32_SFLOAT;
        case TextureFormat::Rgba32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
        case TextureFormat::Bc3RgbaUnorm: return VK_FORMAT_BC3_UNORM_BLOCK;
        case TextureFormat::Rgba8UnormSrgb: return VK_FORMAT_R8G8B8A8_SRGB;
        case TextureFormat::Bgra8UnormSrgb: return VK_FORMAT_B8G8R8A8_SRGB;
    }
    return VK_FORMAT_UNDEFINED;
}

bool is_depth(TextureFormat format) { return format == TextureFormat::Depth24PlusStencil8; }

// For the block-compressed format this is the size of one 4 by 4 block, not of a texel; row_bytes
// combines it with block_side to get real sizes.
std::uint32_t bytes_per_texel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8Unorm:
        case TextureFormat::Bgra8Unorm:
        case TextureFormat::Rgba8UnormSrgb:
        case TextureFormat::Bgra8UnormSrgb: return 4;
        case TextureFormat::R8Unorm: return 1;
        case TextureFormat::Rgba16Float: return 8;
        case TextureFormat::Depth24PlusStencil8: return 8;
        case TextureFormat::R32Float: return 4;
        case TextureFormat::Rg32Float: return 8;
        case TextureFormat::Rgba32Float: return 16;
        case TextureFormat::Bc3RgbaUnorm: return 16;
    }
    return 4;
}

std::uint32_t block_side(TextureFormat format) { return format == TextureFormat::Bc3RgbaUnorm ? 4 : 1; }

std::uint64_t row_bytes(TextureFormat format, std::uint32_t width) {
    const std::uint32_t side = block_side(format);
    // Partial blocks count as whole ones. A BC3 row 10 wide is (10 + 3) / 4 = 3 blocks of 16
    // bytes, 48 in all; an RGBA8 row of the same width is 40. The width is widened first so that
    // the sum cannot wrap.
    return (std::uint64_t{width} + side - 1) / side * bytes_per_texel(format);
}

// Brings a resource from the state in `s` to `use`: appends a barrier to `out` when one is needed
// and updates `s` as if that barrier had run. The caller must therefore record `out` before the
// command that makes the use, and in the order in which the transitions were asked for.
void transition(const Tracked& resource, UseState& s, const Use& use, Barriers& out) {
    // Buffers have no layout, so the layout given with a buffer's use is ignored.
    bool layout_change = resource.is_image && s.layout != use.layout;
    VkPipelineStageFlags2 src_stages;
    VkAccessFlags2 src_access;
    if (!use.write && !layout_change) {
        // The stages and accesses asked for are already in the read masks, so an earlier barrier
        // since the last write covers them and none is added.
        if ((use.stages & ~s.read_stages) == 0 && (use.access & ~s.read_access) == 0) return;
        if (s.write_stages == 0) {
            // Nothing written since the layout was set: reads need no ordering among themselves.
            s.read_stages |= use.stages;
            s.read_access |= use.access;
            return;
        }
        // A read after a write waits for that write. The write stays recorded, so a read from
        // another stage later gets its own barrier against it: after a copy, a vertex read and
        // then a fragment read each wait for the copy.
        src_stages = s.write_stages;
        src_access = s.write_access;
        s.read_stages |= use.stages;
        s.read_access |= use.access;
    } else {
        // A write or a layout change must also wait for earlier reads, or it could change the
        // contents under them. Reads only need their stages waited on, so the source access names
        // the writes alone.
        src_stages = s.write_stages | s.read_stages;
        src_access = s.write_access;
        if (use.write) {
            s.write_stages = use.stages;
            s.write_access = use.access;
            // Earlier reads are ordered before this write by its barrier, so later uses need to
            // wait for the write only.
            s.read_stages = 0;
            s.read_access = 0;
        } else {
            // The layout change is a write seen only by this use's stages; later
            // reads chain from them.
            s.write_stages = use.stages;
            // No access is left to make available, since this barrier does it together with the
            // layout change. A later read in another stage gets a barrier with these stages as its
            // source and access 0, which chains it behind the change.
            s.write_access = 0;
            s.read_stages = use.stages;
            s.read_access = use.access;
        }
    }
    if (resource.is_image) {
        VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        // Nothing came before the first use of a new resource, so there is no stage to wait for.
        b.srcStageMask = src_stages ? src_stages : VK_PIPELINE_STAGE_2_NONE;
        b.srcAccessMask = src_access;
        b.dstStageMask = use.stages;
        b.dstAccessMask = use.access;
        b.oldLayout = s.layout;
        b.newLayout = use.layout;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = resource.image;
        // Layout and access are tracked for the image as a whole, so the barrier spans its mip
        // levels and layers. A transition of a single level would make the tracked layout untrue
        // for the others.
        b.subresourceRange = {resource.aspect, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
        out.images.push_back(b);
        s.layout = use.layout;
    } else {
        VkBufferMemoryBarrier2 b{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
        b.srcStageMask = src_stages ? src_stages : VK_PIPELINE_STAGE_2_NONE;
        b.srcAccessMask = src_access;
        b.dstStageMask = use.stages;
        b.dstAccessMask = use.access;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.buffer = resource.buffer;
        b.offset = 0;
        b.size = VK_WHOLE_SIZE;
        out.buffers.push_back(b);
    }
}

// Records the gathered barriers as one command and empties the batch, so the same object can
// gather the next one without repeating them. An empty batch records nothing.
void record_barriers(VkCommandBuffer cb, Barriers& barriers) {
    if (barriers.empty()) return;
    VkDependencyInfo info{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    info.imageMemoryBarrierCount = static_cast<std::uint32_t>(barriers.images.size());
    info.pImageMemoryBarriers = barriers.images.data();
    info.bufferMemoryBarrierCount = static_cast<std::uint32_t>(barriers.buffers.size());
    info.pBufferMemoryBarriers = barriers.buffers.data();
    vkCmdPipelineBarrier2(cb, &info);
    barriers.clear();
}

// ---- device internals ----

void DeviceImpl::raise(ErrorKind kind, std::string message) {
    ErrorFilter filter = kind == ErrorKind::Validation    ? ErrorFilter::Validation
                         : kind == ErrorKind::OutOfMemory ? ErrorFilter::OutOfMemory
                                                          : ErrorFilter::Internal;
    std::function<void(const GpuError&)> handler;
    {
        std::lock_guard guard(scope_lock);
        // Walks from the innermost scope outwards and stops at the first with a matching filter. A
        // scope keeps its first error: a second one of the same kind is absorbed there and reaches
        // neither an outer scope nor the uncaptured handler.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            if (it->filter != filter) continue;
            if (!it->error) it->error = GpuError{kind, std::move(message)};
            return;
        }
        // The handler is copied and called after the lock is let go, so it can push or pop scopes
        // or install another handler without deadlocking on scope_lock.
        handler = uncaptured;
    }
    GpuError error{kind, std::move(message)};
    if (handler) handler(error);
    else PENNON_WARN(kDeviceTarget, "Uncaptured GPU error: {}", error.message);
}

// Host-visible memory must also be coherent, because mapped writes are made here without flushes.
// Preferring exactly what is needed makes memory_type take the first type that fits. The result is
// empty when no type fits; otherwise it is the allocator's own answer.
std::optional<Allocation> DeviceImpl::allocate(const VkMemoryRequirements& requirements, bool host_visible,
                                               bool apart) {
    VkMemoryPropertyFlags need = host_visible
                                     ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                     : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    auto type = memory_type(memory_properties, requirements.memoryTypeBits, need, need);
    // Device-local is a wish: if no allowed type has it, the first allowed type is taken.
    // Host-visible memory gets no such second try, since its callers go on to write through the
    // mapping.
    if (!type && !host_visible) type = memory_type(memory_properties, requirements.memoryTypeBits, 0, 0);
    if (!type) return std::nullopt;
    return memory->allocate(*type, requirements.size, requirements.alignment, apart);
}

// Hands out a pool with its single command buffer, reused from free_slots when there is one.
// slot_lock covers the list only, so the driver calls for a new slot run without it. A failure
// returns an empty slot, whose null pool give_slot and destroy_slot accept.
CmdSlot DeviceImpl::take_slot() {
    {
        std::lock_guard guard(slot_lock);
        if (!free_slots.empty()) {
            CmdSlot slot = free_slots.back();
            free_slots.pop_back();
            return slot;
        }
    }
    CmdSlot slot;
    slot.memory = new CommandMemory();
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = adapter->queue_family;
    if (vkCreateCommandPool(device, &pool, slot.memory->callbacks(), &slot.pool) != VK_SUCCESS) {
        delete slot.memory;
        return {};
    }
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = slot.pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    if (vkAllocateCommandBuffers(device, &allocate, &slot.cb) != VK_SUCCESS) {
        // The pool exists by now, so both it and its memory have to go; the failure above had only
        // the memory to delete.
        destroy_slot(slot);
        return {};
    }
    // Marked after the command buffer is allocated: rewind then reuses what recordings took, while
    // the memory of the pool and its command buffer stays untouched.
    slot.memory->mark();
    return slot;
}

void DeviceImpl::destroy_slot(CmdSlot slot) {
    // The pool lives in memory that its CommandMemory hands out and must be destroyed with the
    // same callbacks it was created with, so it goes before that object is deleted.
    if (slot.pool) vkDestroyCommandPool(device, slot.pool, slot.memory ? slot.memory->callbacks() : nullptr);
    delete slot.memory;
}

// Takes a slot back for reuse. Its command buffer must have finished on the GPU, because the pool
// is reset or destroyed here. A slot already emptied has a null pool and is ignored.
void DeviceImpl::give_slot(CmdSlot slot) {
    if (!slot.pool) return;
    // A pool keeps the memory of the most it recorded: one that once held a
    // very long recording goes instead of keeping it idle.
    constexpr std::uint64_t kKeptCommandMemory = 2 << 20;
    // The bound is 2 << 20, or 2097152 bytes. A pool holding exactly that much is still kept; one
    // byte more and it is destroyed.
    if (slot.memory && slot.memory->held_bytes() > kKeptCommandMemory) return destroy_slot(slot);
    // The reset makes the driver give back what the recording took, and rewind can start over only
    // after that. The slot joins the free list last, so another thread cannot take it half reset.
    vkResetCommandPool(device, slot.pool, 0);
    if (slot.memory) slot.memory->rewind();
    std::lock_guard guard(slot_lock);
    free_slots.push_back(slot);
}

// The timeline semaphore is signalled with each submission's index, so its counter is the index of
// the last finished submission, and indices up to it are finished as well.
SubmissionIndex DeviceImpl::completed() {
    std::uint64_t value = 0;
    if (vkGetSemaphoreCounterValue(device, timeline, &value) != VK_SUCCESS) mark_lost("the timeline could not be read");
    return value;
}

// Opens the command buffer that collects the queue's own writes and clears until the next
// submission. Calls while it is open do nothing, so each writer can call this first. The caller
// holds queue_lock, which guards writes_slot, writes_open and writes_keep.
void DeviceImpl::begin_writes() {
    if (writes_open) return;
    writes_slot = take_slot();
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(writes_slot.cb, &begin);
    writes_open = true;
}

// The driver's words for a lost device, as the renderer's loss record reads them.
static std::string lost_message(VkResult result, std::string_view what) {
    if (result == VK_ERROR_DEVICE_LOST) return "Device is lost";
    if (result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY) return "Out of memory";
    // With result -3 and the words of submit this reads "the queue refused a submission (result
    // -3)".
    return fmt::format("{} (result {})", what, static_cast<int>(result));
}

void DeviceImpl::mark_lost(std::string_view why) {
    // The exchange lets one caller through: whichever thread sees the loss first logs it and calls
    // the handler, and later reports return at once.
    if (lost.exchange(true)) return;
    PENNON_ERROR(kDeviceTarget, "GPU device lost: {}", why);
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard guard(scope_lock);
        // Copied under the lock and called outside it, so the handler may use the error scopes or
        // replace itself.
        handler = lost_handler;
    }
    if (handler) handler(why);
}

// Lets go of what the device still holds. Buffers and textures hold a shared reference to the
// device while the device's lists hold them, so without this step neither side would be destroyed.
void DeviceImpl::shutdown() {
    if (!device) return;
    vkDeviceWaitIdle(device);
    // The GPU is idle by now, so this poll retires finished submissions in the usual way and runs
    // their callbacks. On a lost device poll returns before that, and the block below takes care
    // of what is left.
    Device(shared_from_this(), nullptr).poll(false);
    // References are moved here and dropped when the function returns, after the locks are
    // released, so destructors of resources do not run under queue_lock or map_lock.
    std::vector<std::shared_ptr<const void>> released;
    std::vector<PendingMap> maps;
    {
        std::lock_guard guard(queue_lock);
        for (auto& f : in_flight) {
            // give_slot takes slot_lock while queue_lock is held. Other code must keep that order
            // and not take queue_lock while holding slot_lock.
            for (auto& slot : f.slots) give_slot(slot);
            for (auto& kept : f.keep) released.push_back(std::move(kept));
        }
        in_flight.clear();
        // Writes that were recorded but not submitted still hold their targets and staging chunks.
        for (auto& kept : writes_keep) released.push_back(std::move(kept));
        writes_keep.clear();
        if (staging) released.push_back(std::move(staging));
        staging.reset();
        staging_in_batch = false;
        for (auto& spare : staging_spares) released.push_back(std::move(spare));
        staging_spares.clear();
        done_callbacks.clear();
        done_indices.clear();
    }
    {
        std::lock_guard guard(map_lock);
        maps = std::move(pending_maps);
        pending_maps.clear();
    }
}

// Runs once no resource refers to the device any more. What remains is destroyed from the
// dependents down: command pools and render passes, then the memory allocator, the cache and the
// semaphore, and the VkDevice last, since the calls before it need it.
DeviceImpl::~DeviceImpl() {
    if (!device) return;
    vkDeviceWaitIdle(device);
    {
        std::lock_guard guard(queue_lock);
        for (auto& f : in_flight)
            for (auto& slot : f.slots) destroy_slot(slot);
        in_flight.clear();
        // The slot of open writes was not submitted, so it is in neither in_flight nor free_slots
        // and has to be destroyed by itself.
        destroy_slot(writes_slot);
        writes_keep.clear();
    }
    for (auto& slot : free_slots) destroy_slot(slot);
    for (auto& [key, pass] : render_passes) vkDestroyRenderPass(device, pass, nullptr);
    memory.reset();
    vkDestroyPipelineCache(device, pipeline_cache, nullptr);
    vkDestroySemaphore(device, timeline, nullptr);
    vkDestroyDevice(device, nullptr);
}

// ---- resources ----

BufferImpl::~BufferImpl() {
    // The buffer goes before the memory it is bound to, so the allocator cannot hand that range to
    // another resource while this one still exists.
    if (buffer) vkDestroyBuffer(device->device, buffer, nullptr);
    device->memory->free(memory);
}
TextureImpl::~TextureImpl() {
    // Views go before their image and the image before its memory. Handles that were not created
    // are null, so a texture refused halfway through its creation passes through here as well.
    if (view) vkDestroyImageView(device->device, view, nullptr);
    if (cube_view) vkDestroyImageView(device->device, cube_view, nullptr);
    for (VkImageView v : layer_views) vkDestroyImageView(device->device, v, nullptr);
    // A borrowed image belongs to someone else; its views are destroyed above, but the image is
    // left alone.
    if (image && !borrowed_image) vkDestroyImage(device->device, image, nullptr);
    device->memory->free(memory);
}
SamplerImpl::~SamplerImpl() {
    if (sampler) vkDestroySampler(device->device, sampler, nullptr);
}
ShaderModuleImpl::~ShaderModuleImpl() {
    if (module) vkDestroyShaderModule(device->device, module, nullptr);
}
BindGroupLayoutImpl::~BindGroupLayoutImpl() {
    if (layout) vkDestroyDescriptorSetLayout(device->device, layout, nullptr);
}
PipelineLayoutImpl::~PipelineLayoutImpl() {
    if (layout) vkDestroyPipelineLayout(device->device, layout, nullptr);
}
BindGroupImpl::~BindGroupImpl() {
    // Destroying the pool also frees the one set allocated from it.
    if (pool) vkDestroyDescriptorPool(device->device, pool, nullptr);
}
QuerySetImpl::~QuerySetImpl() {
    if (pool) vkDestroyQueryPool(device->device, pool, nullptr);
}
RenderPipelineImpl::~RenderPipelineImpl() {
    if (pipeline) vkDestroyPipeline(device->device, pipeline, nullptr);
    if (fetch_twin) vkDestroyPipeline(device->device, fetch_twin, nullptr);
    // The flag is set right after the count is raised, so a pipeline whose creation failed is
    // taken off the count just like a working one.
    if (counted) device->live_pipelines.fetch_sub(1);
}

namespace {

// Makes a buffer or raises an error; either way the result is non-null, with `valid` set only on
// success. With `zeroed` false it does not take queue_lock, which staging_space relies on because
// it calls this with that lock held.
Buffer make_buffer(const std::shared_ptr<DeviceImpl>& d, const BufferDescriptor& desc, bool zeroed = true) {
    auto buffer = std::make_shared<BufferImpl>();
    buffer->device = d;
    buffer->desc = desc;
    constexpr std::uint32_t known = 0x2FF;
    std::string refused;
    // The checks form one chain, so the first broken rule is the one reported. Mappable buffers
    // may have just the copy usage that goes with their direction: reading back pairs with copy
    // destination, uploading with copy source.
    if (desc.usage == 0 || (desc.usage & ~known)) refused = "Buffer usage is empty or unknown";
    else if (desc.size > d->limits.max_buffer_size)
        refused = "Buffer size " + std::to_string(desc.size) + " is over the device's maxBufferSize";
    else if ((desc.usage & BufferMapRead) && (desc.usage & ~(BufferMapRead | BufferCopyDst)))
        refused = "A MAP_READ buffer may only be a copy destination besides";
    else if ((desc.usage & BufferMapWrite) && (desc.usage & ~(BufferMapWrite | BufferCopySrc)))
        refused = "A MAP_WRITE buffer may only be a copy source besides";
    else if (desc.mapped_at_creation && desc.size % 4)
        refused = "A buffer mapped at creation has a size that is a multiple of 4";
    if (!refused.empty()) {
        d->raise(ErrorKind::Validation, refused);
        return buffer;
    }
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Vulkan allows no empty buffer, and zeroing works in words of 4 bytes. A size of 10 becomes
    // 12 and 0 becomes 4, while desc.size keeps what was asked for and stays the bound in later
    // checks.
    info.size = std::max<std::uint64_t>(round_up(desc.size, 4), 4);
    // Both transfer usages are added whatever was asked for: zeroing by a fill needs the
    // destination one. Whether a caller may copy is judged by desc.usage, not by these bits.
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (desc.usage & BufferIndex) info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (desc.usage & BufferVertex) info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (desc.usage & BufferUniform) info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (desc.usage & BufferStorage) info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(d->device, &info, nullptr, &buffer->buffer) != VK_SUCCESS) {
        buffer->buffer = VK_NULL_HANDLE;
        d->raise(ErrorKind::OutOfMemory, "The buffer could not be made");
        return buffer;
    }
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(d->device, buffer->buffer, &requirements);
    // A buffer mapped at creation needs host memory even when its usage names no mapping.
    bool host = (desc.usage & (BufferMapRead | BufferMapWrite)) || desc.mapped_at_creation;
    auto memory = d->allocate(requirements, host, d->hints.cpu_buffers_kept_mapped && host);
    if (!memory) {
        d->raise(ErrorKind::OutOfMemory,
                 "Not enough memory left for a buffer of " + std::to_string(desc.size) + " bytes");
        return buffer;
    }
    buffer->memory = *memory;
    vkBindBufferMemory(d->device, buffer->buffer, reinterpret_cast<VkDeviceMemory>(memory->memory), memory->offset);
    buffer->valid = true;
    // Such a buffer starts out mapped over its whole size without passing through pending_maps,
    // and must be unmapped before a write or a submission may use it.
    if (desc.mapped_at_creation) {
        buffer->map_state = BufferImpl::MapState::Mapped;
        buffer->map_offset = 0;
        buffer->map_size = desc.size;
    }
    // Buffers start zeroed; staging chunks are only read where they were written.
    if (!zeroed) {
    } else if (memory->mapped) {
        std::memset(memory->mapped, 0, info.size);
    } else {
        std::lock_guard guard(d->queue_lock);
        d->begin_writes();
        Barriers barriers;
        transition(*buffer, buffer->global,
                   Use{VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_UNDEFINED, true},
                   barriers);
        record_barriers(d->writes_slot.cb, barriers);
        vkCmdFillBuffer(d->writes_slot.cb, buffer->buffer, 0, VK_WHOLE_SIZE, 0);
        d->issued.fetch_add(1, std::memory_order_relaxed);
        // The fill has not run yet, so the batch needs its own reference: the caller could drop
        // the buffer before the next submission.
        d->writes_keep.push_back(buffer);
    }
    return buffer;
}

}  // namespace

const Limits& Device::limits() const { return impl_->limits; }
Features Device::features() const { return impl_->features; }
const AdapterInfo& Device::adapter_info() const { return impl_->adapter->info; }
const MemoryHints& Device::memory_hints() const { return impl_->hints; }
bool Device::is_lost() const { return impl_->lost.load(); }

std::uint64_t Device::live_pipelines() const { return impl_->live_pipelines.load(); }

void Device::lose_for_test(std::string_view message) const { impl_->mark_lost(message); }
void Device::fail_next_allocations(std::uint32_t count) const { impl_->fail_allocations.store(count); }
// Stores the result per kind of driver call; poll and submit pass their driver results through
// result_of with the matching kind.
void Device::replace_next_result(DriverCall call, std::int32_t result) const {
    impl_->replaced_results[static_cast<std::size_t>(call)].store(result);
}
std::uint64_t Device::issued_commands() const { return impl_->issued.load(); }
AllocatorReport Device::allocator_report() const { return impl_->memory->report(); }

std::vector<std::uint8_t> Device::pipeline_cache_data() const {
    std::size_t size = 0;
    // The first call asks for the size and the second fills the data. The final resize cuts the
    // vector to what was really written, which may be less than announced.
    vkGetPipelineCacheData(impl_->device, impl_->pipeline_cache, &size, nullptr);
    std::vector<std::uint8_t> data(size);
    if (size) vkGetPipelineCacheData(impl_->device, impl_->pipeline_cache, &size, data.data());
    data.resize(size);
    return data;
}

Buffer Device::create_buffer(const BufferDescriptor& descriptor) const { return make_buffer(impl_, descriptor); }

// The returned object is non-null in each case and `valid` only when the pool was made. The
// feature is checked before the count, so a device without timestamps reports the missing feature.
QuerySet Device::create_query_set(const QuerySetDescriptor& descriptor) const {
    auto set = std::make_shared<QuerySetImpl>();
    set->device = impl_;
    set->desc = descriptor;
    // WebGPU's bound on a query set.
    constexpr std::uint32_t kMaxQueries = 4096;
    if (!(impl_->features & FeatureTimestampQuery)) {
        impl_->raise(ErrorKind::Validation, "Timestamp queries need TIMESTAMP_QUERY");
        return set;
    }
    if (descriptor.count == 0 || descriptor.count > kMaxQueries) {
        impl_->raise(ErrorKind::Validation, "A query set holds 1 to 4096 queries");
        return set;
    }
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = descriptor.count;
    if (vkCreateQueryPool(impl_->device, &info, nullptr, &set->pool) != VK_SUCCESS) {
        set->pool = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::OutOfMemory, "The query set could not be made");
        return set;
    }
    set->valid = true;
    return set;
}

float Queue::timestamp_period() const { return impl_->timestamp_period; }

namespace {

// `host`: a linear image in mapped memory, or none where the adapter has no such image.
Texture make_texture(const std::shared_ptr<DeviceImpl>& d, const TextureDescriptor& desc, bool host) {
    auto texture = std::make_shared<TextureImpl>();
    texture->device = d;
    texture->desc = desc;
    texture->is_image = true;
    texture->id = d->next_texture_id.fetch_add(1);
    texture->format = vk_format(desc.format);
    texture->aspect =
        is_depth(desc.format) ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    std::string refused;
    std::uint32_t limit = d->limits.max_texture_dimension_2d;
    const std::uint32_t layers = desc.size.depth;
    // Six layers are taken as the faces of a cube only when the sides are equal: 256 by 256 with 6
    // layers is accepted, 256 by 128 with 6 is refused, and so are other layer counts above 1.
    const bool cube = layers == 6 && desc.size.width == desc.size.height;
    if (desc.size.width == 0 || desc.size.height == 0 || (layers != 1 && !cube))
        refused = "Texture size must be at least 1 by 1, with 1 layer, or 6 for a square one";
    else if (desc.format == TextureFormat::Bc3RgbaUnorm && !(d->features & FeatureTextureCompressionBc))
        refused = "BC3 textures need TEXTURE_COMPRESSION_BC";
    else if (desc.format == TextureFormat::Bc3RgbaUnorm &&
             (desc.size.width % 4 || desc.size.height % 4 || (desc.usage & (TextureRenderAttachment | TextureStorage))))
        refused = "A BC3 texture's sides are multiples of 4, and it is neither drawn into nor stored to";
    else if (layers > 1 && desc.sample_count != 1) refused = "A texture of several layers has one sample";
    else if (desc.size.width > limit || desc.size.height > limit)
        refused = "Texture size " + std::to_string(desc.size.width) + "x" + std::to_string(desc.size.height) +
                  " is over the device's maxTextureDimension2D " + std::to_string(limit);
    else if (desc.mip_level_count == 0 || desc.mip_level_count > full_mip_chain(desc.size.width, desc.size.height) ||
             (desc.mip_level_count != 1 && (desc.sample_count != 1 || block_side(desc.format) != 1 ||
                                            is_depth(desc.format) || (desc.usage & TextureTransientAttachment))))
        refused = "Mip levels: at most the full chain, of a single-sampled colour texture that is not compressed";
    else if (desc.sample_count != 1 && desc.sample_count != 4) refused = "Sample count must be 1 or 4";
    else if (desc.usage == 0 || (desc.usage & ~0x7Fu)) refused = "Texture usage is empty or unknown";
    else if ((desc.usage & TextureInputAttachment) &&
             (!(d->features & FeatureFramebufferFetch) || !(desc.usage & TextureRenderAttachment) ||
              is_depth(desc.format)))
        refused = "An input attachment is a colour attachment of a device with FRAMEBUFFER_FETCH";
    else if ((desc.usage & TextureTransientAttachment) &&
             (!(desc.usage & TextureRenderAttachment) ||
              (desc.usage & (TextureCopySrc | TextureCopyDst | TextureBinding | TextureStorage))))
        refused = "A transient attachment is only a render attachment";
    else if (desc.sample_count == 4 && !(desc.usage & TextureRenderAttachment))
        refused = "A multisampled texture must be a render attachment";
    else if (desc.sample_count == 4 && (desc.usage & TextureStorage))
        refused = "A multisampled texture cannot be a storage texture";
    // Broken rules are raised for host textures too; what stays silent further down is only an
    // adapter or allocation that cannot provide such an image.
    if (!refused.empty()) {
        d->raise(ErrorKind::Validation, refused);
        return texture;
    }
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = texture->format;
    info.extent = {desc.size.width, desc.size.height, 1};
    info.mipLevels = desc.mip_level_count;
    info.arrayLayers = layers;
    if (cube) info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    info.samples = desc.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    info.tiling = host ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
    // A transient image may have attachment usages only in Vulkan, so the copy usages are left
    // out. That also rules out the zeroing below.
    const bool transient = desc.usage & TextureTransientAttachment;
    info.usage = transient ? VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT
                           : VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (desc.usage & TextureBinding) info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.usage & TextureStorage) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (desc.usage & TextureRenderAttachment)
        info.usage |=
            is_depth(desc.format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (desc.usage & TextureInputAttachment) info.usage |= VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (host) {
        // Asked for by whoever has another way: an adapter without such images is no error of the caller's.
        VkImageFormatProperties can{};
        // The driver has to support few things for linear images, so the request is held to one
        // layer, one level and one sample of a plain colour format, and the adapter is then asked
        // about this exact format, usage and size. The caller sees a refusal by `valid` being
        // false.
        if (transient || layers != 1 || desc.mip_level_count != 1 || desc.sample_count != 1 || is_depth(desc.format) ||
            block_side(desc.format) != 1 ||
            vkGetPhysicalDeviceImageFormatProperties(d->adapter->physical, info.format, info.imageType, info.tiling,
                                                     info.usage, info.flags, &can) != VK_SUCCESS ||
            can.maxExtent.width < desc.size.width || can.maxExtent.height < desc.size.height)
            return texture;
    }
    if (vkCreateImage(d->device, &info, nullptr, &texture->image) != VK_SUCCESS) {
        texture->image = VK_NULL_HANDLE;
        d->raise(ErrorKind::OutOfMemory, "The texture could not be made");
        return texture;
    }
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(d->device, texture->image, &requirements);
    bool written = desc.usage & (TextureRenderAttachment | TextureCopyDst | TextureStorage);
    auto memory = d->allocate(requirements, host, host || (d->hints.written_textures_apart && written));
    // Without a host pointer the image is of no use to a host caller, so its memory goes back and
    // the result is treated like a failed allocation.
    if (host && memory && !memory->mapped) {
        d->memory->free(*memory);
        memory.reset();
    }
    if (!memory) {
        if (host) return texture;
        d->raise(ErrorKind::OutOfMemory, "Not enough memory left for a texture of " + std::to_string(desc.size.width) +
                                             "x" + std::to_string(desc.size.height));
        return texture;
    }
    texture->memory = *memory;
    vkBindImageMemory(d->device, texture->image, reinterpret_cast<VkDeviceMemory>(memory->memory), memory->offset);
    if (host) {
        const VkImageSubresource first{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
        VkSubresourceLayout layout{};
        // The driver chooses where the first texel lies and how far apart rows are, so a writer
        // must step by host_pitch and not by width times texel size.
        vkGetImageSubresourceLayout(d->device, texture->image, &first, &layout);
        texture->host_rows = memory->mapped + layout.offset;
        texture->host_pitch = layout.rowPitch;
    }
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = texture->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = texture->format;
    view.subresourceRange = {texture->aspect, 0, 1, 0, 1};
    bool viewed = desc.usage & (TextureBinding | TextureStorage | TextureRenderAttachment);
    const std::uint32_t levels = desc.mip_level_count;
    // Sampled views see every level; attachments draw into level 0 alone.
    auto make_view = [&](VkImageViewType type, std::uint32_t first, std::uint32_t count, VkImageView& out,
                         std::uint32_t level_count) {
        view.viewType = type;
        view.subresourceRange = {texture->aspect, 0, level_count, first, count};
        if (vkCreateImageView(d->device, &view, nullptr, &out) == VK_SUCCESS) return true;
        out = VK_NULL_HANDLE;
        d->raise(ErrorKind::OutOfMemory, "The texture's view could not be made");
        return false;
    };
    if (viewed && !make_view(VK_IMAGE_VIEW_TYPE_2D, 0, 1, texture->view, levels)) return texture;
    // The cube view covers the six layers as one. create_bind_group tests for its presence to tell
    // whether a cube binding is possible.
    if (cube && (desc.usage & TextureBinding) && !make_view(VK_IMAGE_VIEW_TYPE_CUBE, 0, 6, texture->cube_view, levels))
        return texture;
    // Vulkan lets an attachment view cover a single mip level, while the main view spans them all.
    // A texture with several layers or levels therefore gets one level-0 view per layer; with one
    // of each the main view serves both purposes.
    if ((layers > 1 || levels > 1) && (desc.usage & TextureRenderAttachment)) {
        texture->layer_views.assign(layers, VK_NULL_HANDLE);
        for (std::uint32_t l = 0; l < layers; ++l)
            if (!make_view(VK_IMAGE_VIEW_TYPE_2D, l, 1, texture->layer_views[l], 1)) return texture;
    }
    texture->valid = true;
    if (transient) return texture;  // its pixels never outlive a pass
    // Textures start zeroed.
    std::lock_guard guard(d->queue_lock);
    d->begin_writes();
    Barriers barriers;
    // The stage must name the command that does the zeroing, a copy for compressed formats and a
    // clear for the rest, or later barriers would wait for the wrong work.
    const VkPipelineStageFlags2 zeroing =
        block_side(desc.format) != 1 ? VK_PIPELINE_STAGE_2_COPY_BIT : VK_PIPELINE_STAGE_2_CLEAR_BIT;
    transition(*texture, texture->global,
               Use{zeroing, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true}, barriers);
    record_barriers(d->writes_slot.cb, barriers);
    VkImageSubresourceRange range{texture->aspect, 0, levels, 0, layers};
    if (is_depth(desc.format)) {
        VkClearDepthStencilValue zero{0.0f, 0};
        vkCmdClearDepthStencilImage(d->writes_slot.cb, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1,
                                    &range);
    } else if (block_side(desc.format) != 1) {
        // Compressed images cannot be cleared: zeroed blocks are copied in.
        const std::uint64_t bytes = row_bytes(desc.format, desc.size.width) * (desc.size.height / 4);
        for (std::uint32_t l = 0; l < layers; ++l) {
            auto [staging, at] = d->staging_space(bytes);
            if (!staging) break;
            // Staging chunks are created without zeroing and are reused, so the space holds old
            // data until it is cleared here.
            std::memset(staging->memory.mapped + at, 0, bytes);
            Barriers read;
            transition(*staging, staging->global,
                       Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, {}, false}, read);
            record_barriers(d->writes_slot.cb, read);
            VkBufferImageCopy region{};
            region.bufferOffset = at;
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, l, 1};
            region.imageExtent = {desc.size.width, desc.size.height, 1};
            vkCmdCopyBufferToImage(d->writes_slot.cb, staging->buffer, texture->image,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        }
    } else {
        VkClearColorValue zero{};
        vkCmdClearColorImage(d->writes_slot.cb, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    }
    d->issued.fetch_add(1, std::memory_order_relaxed);
    // Keeps the image alive until the recorded zeroing has run, even if the caller drops the
    // texture at once.
    d->writes_keep.push_back(texture);
    return texture;
}

}  // namespace

Texture Device::create_texture(const TextureDescriptor& desc) const { return make_texture(impl_, desc, false); }

// The result can be invalid without an error having been raised, so the caller must test it and
// fall back to another path.
Texture create_host_texture(const Device& device, const TextureDescriptor& desc) {
    return make_texture(device.impl(), desc, true);
}

Sampler Device::create_sampler(const SamplerDescriptor& desc) const {
    auto sampler = std::make_shared<SamplerImpl>();
    sampler->device = impl_;
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = info.minFilter = desc.filter == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode =
        desc.mipmap == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    auto mode = [](AddressMode m) {
        return m == AddressMode::Repeat ? VK_SAMPLER_ADDRESS_MODE_REPEAT : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    };
    info.addressModeU = mode(desc.address);
    // Axes without a mode of their own follow `address`, so a caller that sets only that one gets
    // the same mode on all three.
    info.addressModeV = mode(desc.address_v.value_or(desc.address));
    info.addressModeW = mode(desc.address_w.value_or(desc.address));
    info.maxLod = desc.lod_max;
    // Anisotropy is turned on only when both the request and the device go above 1, and is then
    // clamped: 16 asked of a device with 8 gives 8.
    if (desc.max_anisotropy > 1 && impl_->max_anisotropy > 1) {
        info.anisotropyEnable = VK_TRUE;
        info.maxAnisotropy = std::min(float(desc.max_anisotropy), impl_->max_anisotropy);
    }
    if (vkCreateSampler(impl_->device, &info, nullptr, &sampler->sampler) != VK_SUCCESS) {
        sampler->sampler = VK_NULL_HANDLE;
        // Samplers carry no valid flag; a null handle is the sign of failure, and
        // create_bind_group tests for it.
        impl_->raise(ErrorKind::OutOfMemory, "The sampler could not be made");
    }
    return sampler;
}

ShaderModule Device::create_shader_module(std::span<const std::uint32_t> spirv) const {
    auto module = std::make_shared<ShaderModuleImpl>();
    module->device = impl_;
    // A SPIR-V header is five words long and starts with this magic number. Words in the other
    // byte order do not match and are refused as well.
    if (spirv.size() < 5 || spirv[0] != 0x07230203) {
        impl_->raise(ErrorKind::Validation, "The shader module is not SPIR-V");
        return module;
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = spirv.size_bytes();
    info.pCode = spirv.data();
    if (vkCreateShaderModule(impl_->device, &info, nullptr, &module->module) != VK_SUCCESS) {
        module->module = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::Validation, "The shader module was refused");
    }
    return module;
}

BindGroupLayout Device::create_bind_group_layout(std::span<const BindGroupLayoutEntry> entries) const {
    auto layout = std::make_shared<BindGroupLayoutImpl>();
    layout->device = impl_;
    layout->entries.assign(entries.begin(), entries.end());
    // Sorting puts equal binding numbers side by side, so comparing neighbours finds duplicates:
    // 3, 0, 3 becomes 0, 3, 3 and the last one is refused. Groups made with the layout take over
    // this order too.
    std::sort(layout->entries.begin(), layout->entries.end(), [](auto& a, auto& b) { return a.binding < b.binding; });
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (std::size_t i = 0; i < layout->entries.size(); ++i) {
        const auto& e = layout->entries[i];
        // Dynamic offsets are for uniform buffers alone. An input attachment must be visible to
        // the fragment stage and to no other, on a device with the framebuffer fetch feature.
        if ((i > 0 && layout->entries[i - 1].binding == e.binding) ||
            e.binding >= impl_->limits.max_bindings_per_bind_group ||
            (e.has_dynamic_offset && e.type != BindingType::UniformBuffer) ||
            (e.type == BindingType::InputAttachment &&
             (e.visibility != StageFragment || !(impl_->features & FeatureFramebufferFetch)))) {
            impl_->raise(ErrorKind::Validation, "Bind group layout entry " + std::to_string(e.binding) + " is invalid");
            return layout;
        }
        VkDescriptorSetLayoutBinding b{};
        b.binding = e.binding;
        b.descriptorCount = 1;
        b.descriptorType =
            e.type == BindingType::UniformBuffer
                ? (e.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER)
            : e.type == BindingType::SampledTexture  ? VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE
            : e.type == BindingType::InputAttachment ? VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT
            : e.type == BindingType::StorageTexture  ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE
            : e.type == BindingType::StorageBuffer   ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                                                     : VK_DESCRIPTOR_TYPE_SAMPLER;
        if (e.visibility & StageVertex) b.stageFlags |= VK_SHADER_STAGE_VERTEX_BIT;
        if (e.visibility & StageFragment) b.stageFlags |= VK_SHADER_STAGE_FRAGMENT_BIT;
        if (e.visibility & StageCompute) b.stageFlags |= VK_SHADER_STAGE_COMPUTE_BIT;
        // Counted here so that create_pipeline_layout can add up the groups without walking their
        // entries.
        if (e.has_dynamic_offset) ++layout->dynamic_count;
        bindings.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    if (vkCreateDescriptorSetLayout(impl_->device, &info, nullptr, &layout->layout) != VK_SUCCESS) {
        layout->layout = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::OutOfMemory, "The bind group layout could not be made");
        return layout;
    }
    layout->valid = true;
    return layout;
}

PipelineLayout Device::create_pipeline_layout(std::span<const BindGroupLayout> layouts) const {
    auto layout = std::make_shared<PipelineLayoutImpl>();
    layout->device = impl_;
    // Copies of the shared layouts are kept: dispatch compares each bind group's layout with them
    // by identity, which needs them alive for as long as the pipeline layout.
    layout->groups.assign(layouts.begin(), layouts.end());
    std::uint32_t dynamic = 0;
    std::vector<VkDescriptorSetLayout> sets;
    for (auto& group : layouts) {
        if (!group || !group->valid) {
            impl_->raise(ErrorKind::Validation, "A bind group layout of the pipeline layout is invalid");
            return layout;
        }
        dynamic += group->dynamic_count;
        sets.push_back(group->layout);
    }
    // The limit on dynamic uniform buffers applies to the sum over the groups: three groups with 3
    // each count as 9.
    if (layouts.size() > impl_->limits.max_bind_groups ||
        dynamic > impl_->limits.max_dynamic_uniform_buffers_per_pipeline_layout) {
        impl_->raise(ErrorKind::Validation, "The pipeline layout is over the device's limits");
        return layout;
    }
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = static_cast<std::uint32_t>(sets.size());
    info.pSetLayouts = sets.data();
    if (vkCreatePipelineLayout(impl_->device, &info, nullptr, &layout->layout) != VK_SUCCESS) {
        layout->layout = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::OutOfMemory, "The pipeline layout could not be made");
        return layout;
    }
    layout->valid = true;
    return layout;
}

BindGroup Device::create_bind_group(const BindGroupLayout& layout, std::span<const BindGroupEntry> entries) const {
    auto group = std::make_shared<BindGroupImpl>();
    group->device = impl_;
    group->layout = layout;
    // Raises and returns the same group object, whose `valid` is still false, so each check below
    // can end the function in one statement.
    auto refuse = [&](std::string message) {
        impl_->raise(ErrorKind::Validation, std::move(message));
        return group;
    };
    if (!layout || !layout->valid) return refuse("The bind group's layout is invalid");
    // With equal counts, and an entry found for each layout binding below, no entry is left over:
    // a layout's bindings are distinct.
    if (entries.size() != layout->entries.size()) return refuse("The bind group's entries don't match its layout");
    const Limits& limits = impl_->limits;
    // Sized in advance and not grown later, because each descriptor write keeps a pointer to its
    // element until vkUpdateDescriptorSets reads it.
    std::vector<VkDescriptorBufferInfo> buffer_infos(entries.size());
    std::vector<VkDescriptorImageInfo> image_infos(entries.size());
    std::vector<VkWriteDescriptorSet> writes;
    std::vector<VkDescriptorPoolSize> sizes;
    for (const auto& le : layout->entries) {
        auto found = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.binding == le.binding; });
        if (found == entries.end()) return refuse("Binding " + std::to_string(le.binding) + " has no entry");
        // A copy, so that a size of 0 can be replaced by the resolved one without touching the
        // caller's entries.
        BindGroupEntry entry = *found;
        std::size_t i = group->entries.size();
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = le.binding;
        w.descriptorCount = 1;
        switch (le.type) {
            case BindingType::UniformBuffer: {
                if (!entry.buffer || !entry.buffer->valid || !(entry.buffer->desc.usage & BufferUniform))
                    return refuse("Binding " + std::to_string(le.binding) + " needs a uniform buffer");
                // A size of 0 means the rest of the buffer: with 1024 bytes and offset 256 it
                // becomes 768. With an offset at or past the end the minimum makes it 0, which the
                // next test refuses.
                std::uint64_t size =
                    entry.size ? entry.size : entry.buffer->desc.size - std::min(entry.offset, entry.buffer->desc.size);
                if (entry.offset % limits.min_uniform_buffer_offset_alignment || size == 0 ||
                    entry.offset + size > entry.buffer->desc.size || size > limits.max_uniform_buffer_binding_size ||
                    size < le.min_binding_size)
                    return refuse("Binding " + std::to_string(le.binding) + " has a buffer range out of bounds");
                entry.size = size;
                buffer_infos[i] = {entry.buffer->buffer, entry.offset, size};
                w.descriptorType = le.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                                         : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                w.pBufferInfo = &buffer_infos[i];
                // How far a dynamic offset can move the range before it leaves the buffer: 1024
                // bytes with offset 256 and size 256 leave 512. One element is added for each
                // dynamic binding, in binding order.
                if (le.has_dynamic_offset) group->dynamic_room.push_back(entry.buffer->desc.size - entry.offset - size);
                break;
            }
            case BindingType::SampledTexture:
                // The layout and the texture must agree on multisampling, since a shader's
                // multisampled texture type cannot read a single-sampled image or the reverse.
                if (!entry.texture || !entry.texture->valid || !(entry.texture->desc.usage & TextureBinding) ||
                    (entry.texture->desc.sample_count != 1) != le.multisampled)
                    return refuse("Binding " + std::to_string(le.binding) + " needs a texture made for binding");
                if (entry.cube && !entry.texture->cube_view)
                    return refuse("Binding " + std::to_string(le.binding) + " needs a texture of six square layers");
                // The layout written here must be the one the image is in when the shader runs;
                // compute dispatches bring sampled textures to this same layout first.
                image_infos[i] = {VK_NULL_HANDLE, entry.cube ? entry.texture->cube_view : entry.texture->view,
                                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
                w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
                w.pImageInfo = &image_infos[i];
                break;
            case BindingType::InputAttachment:
                // Read where it is drawn into: the fetch pass keeps it in the general layout.
                if (!entry.texture || !entry.texture->valid || !(entry.texture->desc.usage & TextureInputAttachment))
                    return refuse("Binding " + std::to_string(le.binding) + " needs a texture made for input");
                image_infos[i] = {VK_NULL_HANDLE, entry.texture->view, VK_IMAGE_LAYOUT_GENERAL};
                w.descriptorType = VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT;
                w.pImageInfo = &image_infos[i];
                break;
            case BindingType::StorageTexture:
                // Written by texel: the compute pass keeps it in the general layout.
                if (!entry.texture || !entry.texture->valid || !(entry.texture->desc.usage & TextureStorage) ||
                    entry.texture->desc.format != TextureFormat::Rgba8Unorm)
                    return refuse("Binding " + std::to_string(le.binding) + " needs an RGBA8 storage texture");
                image_infos[i] = {VK_NULL_HANDLE, entry.texture->view, VK_IMAGE_LAYOUT_GENERAL};
                w.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
                w.pImageInfo = &image_infos[i];
                break;
            case BindingType::StorageBuffer: {
                if (!entry.buffer || !entry.buffer->valid || !(entry.buffer->desc.usage & BufferStorage))
                    return refuse("Binding " + std::to_string(le.binding) + " needs a storage buffer");
                std::uint64_t size =
                    entry.size ? entry.size : entry.buffer->desc.size - std::min(entry.offset, entry.buffer->desc.size);
                // The checks match those for uniform buffers, with the storage alignment and
                // limit, plus one: the size must be a multiple of 4. An offset of 256 into 1024
                // bytes with size 0 gives 768, which passes it.
                if (entry.offset % limits.min_storage_buffer_offset_alignment || size == 0 || size % 4 ||
                    entry.offset + size > entry.buffer->desc.size || size > limits.max_storage_buffer_binding_size ||
                    size < le.min_binding_size)
                    return refuse("Binding " + std::to_string(le.binding) + " has a buffer range out of bounds");
                entry.size = size;
                buffer_infos[i] = {entry.buffer->buffer, entry.offset, size};
                w.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
                w.pBufferInfo = &buffer_infos[i];
                break;
            }
            case BindingType::Sampler:
                if (!entry.sampler || !entry.sampler->sampler)
                    return refuse("Binding " + std::to_string(le.binding) + " needs a sampler");
                image_infos[i] = {entry.sampler->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
                w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
                w.pImageInfo = &image_infos[i];
                break;
        }
        // One pool entry of count 1 per binding. Several entries of the same type are allowed in
        // Vulkan and add up.
        sizes.push_back({w.descriptorType, 1});
        writes.push_back(w);
        group->entries.push_back(std::move(entry));
    }
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.maxSets = 1;
    pool.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
    pool.pPoolSizes = sizes.data();
    if (vkCreateDescriptorPool(impl_->device, &pool, nullptr, &group->pool) != VK_SUCCESS) {
        group->pool = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::OutOfMemory, "The bind group could not be made");
        return group;
    }
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = group->pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &layout->layout;
    if (vkAllocateDescriptorSets(impl_->device, &allocate, &group->set) != VK_SUCCESS) {
        impl_->raise(ErrorKind::OutOfMemory, "The bind group could not be made");
        return group;
    }
    // The set exists only from here on, so the writes gathered during the checks get it now. A
    // group refused earlier has allocated neither pool nor set.
    for (auto& w : writes) w.dstSet = group->set;
    vkUpdateDescriptorSets(impl_->device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    group->valid = true;
    return group;
}

// Translates the descriptor into the Vulkan structures held in `o` and returns the reason for a
// refusal, or nothing on success. The structures point at one another inside `o`, so it must not
// be copied or moved while `info` is in use. The layout and the shader modules must have been
// checked by the caller, as they are dereferenced here.
std::optional<std::string> describe_pipeline(const RenderPipelineDescriptor& desc, const Limits& limits,
                                             PipelineInfo& o) {
    for (std::uint32_t slot = 0; slot < desc.buffers.size(); ++slot) {
        const auto& b = desc.buffers[slot];
        if (b.array_stride > limits.max_vertex_buffer_array_stride || b.array_stride % 4)
            return std::string("Vertex buffer " + std::to_string(slot) + " has an invalid stride");
        o.bindings.push_back({slot, static_cast<std::uint32_t>(b.array_stride), VK_VERTEX_INPUT_RATE_VERTEX});
        // The furthest byte an attribute reads within one vertex: three floats at offset 0 and two
        // floats at 12 end at 20. A buffer without attributes ends at 0. This can differ from the
        // stride, so it is stored separately for later checks.
        std::uint64_t end = 0;
        for (const auto& a : b.attributes) end = std::max(end, a.offset + vertex_format_size(a.format));
        o.vertex_end.push_back(end);
        for (const auto& a : b.attributes) {
            VkFormat format = a.format == VertexFormat::Float32x2   ? VK_FORMAT_R32G32_SFLOAT
                              : a.format == VertexFormat::Float32x3 ? VK_FORMAT_R32G32B32_SFLOAT
                              : a.format == VertexFormat::Float32x4 ? VK_FORMAT_R32G32B32A32_SFLOAT
                              : a.format == VertexFormat::Unorm8x4  ? VK_FORMAT_R8G8B8A8_UNORM
                              : a.format == VertexFormat::Float16x2 ? VK_FORMAT_R16G16_SFLOAT
                              : a.format == VertexFormat::Float32   ? VK_FORMAT_R32_SFLOAT
                                                                    : VK_FORMAT_R32_UINT;
            if (a.location >= limits.max_vertex_attributes)
                return std::string("Vertex attribute location out of range");
            o.attributes.push_back({a.location, slot, format, static_cast<std::uint32_t>(a.offset)});
        }
    }
    o.stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                   nullptr,
                   0,
                   VK_SHADER_STAGE_VERTEX_BIT,
                   desc.vertex->module,
                   "main",
                   nullptr};
    // Overridable constants: 32-bit values by constant id, for both stages.
    for (const auto& [id, value] : desc.constants) {
        o.constant_entries.push_back({id, static_cast<std::uint32_t>(o.constant_values.size() * 4), 4});
        o.constant_values.push_back(value);
    }
    // Taken after the loops are done, because a growing vector would move the data these pointers
    // refer to.
    o.specialization =
        VkSpecializationInfo{static_cast<std::uint32_t>(o.constant_entries.size()), o.constant_entries.data(),
                             o.constant_values.size() * 4, o.constant_values.data()};
    const VkSpecializationInfo* constants = o.constant_entries.empty() ? nullptr : &o.specialization;
    o.stages[0].pSpecializationInfo = constants;
    o.stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                   nullptr,
                   0,
                   VK_SHADER_STAGE_FRAGMENT_BIT,
                   desc.fragment->module,
                   "main",
                   constants};
    o.vertex = VkPipelineVertexInputStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    // The binding and attribute vectors are complete at this point; adding to them afterwards
    // would leave these pointers and counts stale.
    o.vertex.vertexBindingDescriptionCount = static_cast<std::uint32_t>(o.bindings.size());
    o.vertex.pVertexBindingDescriptions = o.bindings.data();
    o.vertex.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(o.attributes.size());
    o.vertex.pVertexAttributeDescriptions = o.attributes.data();
    o.assembly = VkPipelineInputAssemblyStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    o.assembly.topology = desc.topology == Topology::LineList    ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
                          : desc.topology == Topology::LineStrip ? VK_PRIMITIVE_TOPOLOGY_LINE_STRIP
                                                                 : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Only the counts are set. Vulkan accepts missing viewport and scissor rectangles just when
    // both are dynamic state, so they have to be set while recording.
    o.viewport = VkPipelineViewportStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    o.viewport.viewportCount = 1;
    o.viewport.scissorCount = 1;
    o.raster = VkPipelineRasterizationStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    o.raster.polygonMode = VK_POLYGON_MODE_FILL;
    o.raster.cullMode = desc.cull == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                        : desc.cull == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                      : VK_CULL_MODE_NONE;
    // Clockwise in clip space (y up) is clockwise to Vulkan under the flipped viewport.
    o.raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    o.raster.lineWidth = 1.0f;
    o.multisample = VkPipelineMultisampleStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    o.multisample.rasterizationSamples = desc.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    o.blend = VkPipelineColorBlendAttachmentState{};
    // With write_color off the mask is 0 and the pipeline leaves the colour target as it is, which
    // still allows stencil or depth to be written.
    o.blend.colorWriteMask = desc.write_color ? (desc.write_mask & 0xF) : 0;
    // Explicit factors take precedence: when they are given, the blend mode is not looked at here.
    // Both parts are then added.
    if (const auto& f = desc.blend_factors) {
        o.blend.blendEnable = VK_TRUE;
        o.blend.srcColorBlendFactor = vk_blend_factor(f->colour_src);
        o.blend.dstColorBlendFactor = vk_blend_factor(f->colour_dst);
        o.blend.srcAlphaBlendFactor = vk_blend_factor(f->alpha_src);
        o.blend.dstAlphaBlendFactor = vk_blend_factor(f->alpha_dst);
        o.blend.colorBlendOp = o.blend.alphaBlendOp = VK_BLEND_OP_ADD;
    } else if (desc.blend != BlendMode::Replace) {
        o.blend.blendEnable = VK_TRUE;
        // The starting point for the modes below is source-over with premultiplied colour. A
        // source of 0.25 at alpha 0.5 over 0.8 gives 0.25 + 0.8 * 0.5 = 0.65. The switch changes
        // just what differs, and modes it does not name keep this.
        o.blend.srcColorBlendFactor = o.blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        o.blend.dstColorBlendFactor = o.blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        o.blend.colorBlendOp = o.blend.alphaBlendOp = VK_BLEND_OP_ADD;
        switch (desc.blend) {
            case BlendMode::KeepDestination:
                o.blend.srcColorBlendFactor = o.blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
                o.blend.dstColorBlendFactor = o.blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
                break;
            case BlendMode::Add: o.blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE; break;
            case BlendMode::Subtract:
                // Reverse subtraction is destination minus source, so 0.8 with a source of 0.3
                // becomes 0.5. The alpha operation is not changed and stays source-over.
                o.blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE;
                o.blend.colorBlendOp = VK_BLEND_OP_REVERSE_SUBTRACT;
                break;
            // Gives s + d * (1 - s): two halves make 0.75.
            case BlendMode::Screen: o.blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR; break;
            // Gives s * d + d * (1 - alpha). An opaque 0.5 over 0.8 makes 0.4, and where the
            // source is fully transparent and premultiplied the destination stays as it was.
            case BlendMode::Multiply: o.blend.srcColorBlendFactor = VK_BLEND_FACTOR_DST_COLOR; break;
            default: break;
        }
        if (is_advanced(desc.blend)) {
            // The factors are not used; both colours are taken as premultiplied.
            static constexpr VkBlendOp kAdvanced[] = {VK_BLEND_OP_MULTIPLY_EXT, VK_BLEND_OP_LIGHTEN_EXT,
                                                      VK_BLEND_OP_DARKEN_EXT,   VK_BLEND_OP_DIFFERENCE_EXT,
                                                      VK_BLEND_OP_OVERLAY_EXT,  VK_BLEND_OP_HARDLIGHT_EXT};
            // The index is the distance from AdvancedMultiply, so the table must keep the order of
            // the advanced enumerators. Colour and alpha get the same operation because Vulkan
            // requires them to be equal for advanced blending.
            o.blend.colorBlendOp = o.blend.alphaBlendOp =
                kAdvanced[static_cast<std::size_t>(desc.blend) - static_cast<std::size_t>(BlendMode::AdvancedMultiply)];
        }
    }
    o.depth_stencil = VkPipelineDepthStencilStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    if (desc.stencil) {
        // Depth testing stays disabled unless the descriptor's stencil part also carries depth
        // settings, so a stencil-only pipeline neither tests nor writes depth.
        o.depth_stencil.depthCompareOp = VK_COMPARE_OP_ALWAYS;
        o.depth_stencil.stencilTestEnable = VK_TRUE;
        VkStencilOpState face{};
        // The short form: both faces share one state with full masks, and the value changes only
        // where the test passes, by a clamped increment or decrement.
        face.failOp = face.depthFailOp = VK_STENCIL_OP_KEEP;
        face.passOp = desc.stencil->pass == StencilOperation::IncrementClamp   ? VK_STENCIL_OP_INCREMENT_AND_CLAMP
                      : desc.stencil->pass == StencilOperation::DecrementClamp ? VK_STENCIL_OP_DECREMENT_AND_CLAMP
                                                                               : VK_STENCIL_OP_KEEP;
        face.compareOp = vk_compare(desc.stencil->compare);
        face.compareMask = face.writeMask = 0xFFFFFFFF;
        o.depth_stencil.front = o.depth_stencil.back = face;
        // Separate face settings replace the shared state entirely, including its masks.
        // Operations come per face, while the two masks are common to both.
        if (const auto& faces = desc.stencil->faces) {
            auto make = [&](const StencilFace& f) {
                VkStencilOpState s{};
                s.compareOp = vk_compare(f.compare);
                s.failOp = vk_stencil_op(f.fail);
                s.depthFailOp = vk_stencil_op(f.depth_fail);
                s.passOp = vk_stencil_op(f.pass);
                s.compareMask = faces->read_mask;
                s.writeMask = faces->write_mask;
                return s;
            };
            o.depth_stencil.front = make(faces->front);
            o.depth_stencil.back = make(faces->back);
        }
        if (const auto& depth = desc.stencil->depth) {
            o.depth_stencil.depthTestEnable = VK_TRUE;
            o.depth_stencil.depthWriteEnable = depth->write ? VK_TRUE : VK_FALSE;
            o.depth_stencil.depthCompareOp = vk_compare(depth->compare);
        }
    }
    o.color_blend = VkPipelineColorBlendStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    o.color_blend.attachmentCount = 1;
    o.color_blend.pAttachments = &o.blend;
    o.dynamic = VkPipelineDynamicStateCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    // Takes the first two or the first three elements of dynamic_states, so the order of that
    // array matters: the one needed with stencil alone must stay last.
    o.dynamic.dynamicStateCount = desc.stencil ? 3 : 2;
    o.dynamic.pDynamicStates = o.dynamic_states;
    o.format = vk_format(desc.color_format);
    o.rendering = VkPipelineRenderingCreateInfo{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    o.rendering.colorAttachmentCount = 1;
    o.rendering.pColorAttachmentFormats = &o.format;
    // Without stencil both formats stay undefined, which declares that the pipeline is used in
    // passes with no depth or stencil attachment.
    if (desc.stencil)
        o.rendering.depthAttachmentFormat = o.rendering.stencilAttachmentFormat =
            vk_format(TextureFormat::Depth24PlusStencil8);
    // The rendering structure is chained in because no render pass is named: the attachment
    // formats it carries take the place of one.
    o.info = VkGraphicsPipelineCreateInfo{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &o.rendering};
    o.info.stageCount = 2;
    o.info.pStages = o.stages;
    o.info.pVertexInputState = &o.vertex;
    o.info.pInputAssemblyState = &o.assembly;
    o.info.pViewportState = &o.viewport;
    o.info.pRasterizationState = &o.raster;
    o.info.pMultisampleState = &o.multisample;
    o.info.pColorBlendState = &o.color_blend;
    if (desc.stencil) o.info.pDepthStencilState = &o.depth_stencil;
    o.info.pDynamicState = &o.dynamic;
    o.info.layout = desc.layout->layout;
    return std::nullopt;
}

RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& desc) const {
    auto pipeline = std::make_shared<RenderPipelineImpl>();
    pipeline->device = impl_;
    pipeline->desc = desc;
    // Counted before the checks, and marked as counted, so that the destructor's decrement matches
    // even for pipelines that are refused.
    impl_->live_pipelines.fetch_add(1);
    pipeline->counted = true;
    const Limits& limits = impl_->limits;
    auto refuse = [&](std::string message) {
        impl_->raise(ErrorKind::Validation, std::move(message));
        return pipeline;
    };
    if (!desc.layout || !desc.layout->valid) return refuse("The pipeline's layout is invalid");
    // describe_pipeline reads both modules and the layout without checking them, so these tests
    // must come before it.
    if (!desc.vertex || !desc.vertex->module || !desc.fragment || !desc.fragment->module)
        return refuse("The pipeline's shader modules are invalid");
    if (desc.buffers.size() > limits.max_vertex_buffers) return refuse("Too many vertex buffers");
    if (desc.sample_count != 1 && desc.sample_count != 4) return refuse("Sample count must be 1 or 4");
    if (is_depth(desc.color_format)) return refuse("A depth format is not a colour target");
    if (is_advanced(desc.blend) && !(impl_->features & FeatureAdvancedBlend))
        return refuse("Advanced blend equations need ADVANCED_BLEND");
    if (desc.fetch && !(impl_->features & FeatureFramebufferFetch))
        return refuse("A pipeline reading its attachment needs FRAMEBUFFER_FETCH");
    // A pipeline that reads its attachment is built by make_fetch_pipeline. The description made
    // here serves for the same vertex checks as an ordinary pipeline and for vertex_end; its
    // Vulkan structures are not used.
    if (desc.fetch) {
        PipelineInfo checked;
        if (auto refused = describe_pipeline(desc, limits, checked)) return refuse(std::move(*refused));
        pipeline->vertex_end = checked.vertex_end;
        pipeline->pipeline = make_fetch_pipeline(*impl_, desc);
        if (!pipeline->pipeline) {
            impl_->raise(ErrorKind::Internal, "The render pipeline could not be made");
            return pipeline;
        }
        pipeline->valid = true;
        return pipeline;
    }
    // On the heap at a fixed address, since the structures inside point at each other, and alive
    // until the driver call below has returned.
    auto info_storage = std::make_unique<PipelineInfo>();
    if (auto refused = describe_pipeline(desc, limits, *info_storage)) return refuse(std::move(*refused));
    pipeline->vertex_end = info_storage->vertex_end;
    VkGraphicsPipelineCreateInfo& info = info_storage->info;
    if (vkCreateGraphicsPipelines(impl_->device, impl_->pipeline_cache, 1, &info, nullptr, &pipeline->pipeline) !=
        VK_SUCCESS) {
        pipeline->pipeline = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::Internal, "The render pipeline could not be made");
        return pipeline;
    }
    pipeline->valid = true;
    return pipeline;
}

void Device::push_error_scope(ErrorFilter filter) const {
    std::lock_guard guard(impl_->scope_lock);
    impl_->scopes.push_back(ErrorScope{filter, std::nullopt});
}

// Removes the innermost scope and returns the first error it caught, or an empty optional if there
// was none. Popping with no scope open gives the unexpected value, and that mistake is not raised
// as a device error.
std::expected<std::optional<GpuError>, GpuError> Device::pop_error_scope() const {
    std::lock_guard guard(impl_->scope_lock);
    if (impl_->scopes.empty()) return std::unexpected(GpuError{ErrorKind::Validation, "No error scope to pop"});
    auto error = std::move(impl_->scopes.back().error);
    impl_->scopes.pop_back();
    return error;
}

void Device::on_uncaptured_error(std::function<void(const GpuError&)> handler) const {
    std::lock_guard guard(impl_->scope_lock);
    impl_->uncaptured = std::move(handler);
}

void Device::on_device_lost(std::function<void(std::string_view)> handler) const {
    std::lock_guard guard(impl_->scope_lock);
    impl_->lost_handler = std::move(handler);
}

SubmissionIndex Device::collected_index() const {
    std::lock_guard guard(impl_->queue_lock);
    // Submissions leave in_flight from the front, so those before its first entry are collected.
    // With 5, 6 and 7 in flight the answer is 4; with none it is the last submitted.
    return impl_->in_flight.empty() ? impl_->last_submitted : impl_->in_flight.front().index - 1;
}

void Device::on_submitted(std::function<void(SubmissionIndex)> listener) const {
    std::lock_guard guard(impl_->queue_lock);
    impl_->submit_listener = std::move(listener);
}

// Retires finished submissions: takes them out of the lists under the locks, lets go of what they
// held and then runs the callbacks with no lock held. Work done, map completions and resource
// release all wait for this call, so a caller that never polls gets no callbacks.
PollStatus Device::poll(bool wait, std::optional<SubmissionIndex> index, std::uint64_t timeout_ns) const {
    auto& d = *impl_;
    SubmissionIndex target;
    {
        std::lock_guard guard(d.queue_lock);
        // An index not submitted yet is cut down to the last submitted one; otherwise the wait
        // would be for a value that may not be signalled.
        target = std::min(index.value_or(d.last_submitted), d.last_submitted);
    }
    PollStatus status = PollStatus::Complete;
    if (d.lost.load()) return PollStatus::Lost;
    if (wait && target > 0) {
        VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
        info.semaphoreCount = 1;
        info.pSemaphores = &d.timeline;
        info.pValues = &target;
        VkResult r = d.result_of(DriverCall::WaitSemaphores, vkWaitSemaphores(d.device, &info, timeout_ns));
        // A timeout is not the end of the call: what has finished up to now is still collected
        // below, and the status tells the caller that the target was not reached.
        if (r == VK_TIMEOUT) status = PollStatus::TimedOut;
        else if (r != VK_SUCCESS) {
            d.mark_lost(lost_message(r, "waiting on the GPU failed"));
            return PollStatus::Lost;
        }
    }
    // Read once, before the locks, so that submissions, callbacks and maps are judged by the same
    // index. Work finishing in between is left for the next poll.
    SubmissionIndex done = d.completed();
    std::vector<InFlight> finished;
    std::vector<std::function<void()>> callbacks;
    bool empty;
    {
        std::lock_guard guard(d.queue_lock);
        // Entries are in index order, so the first unfinished one ends the walk.
        while (!d.in_flight.empty() && d.in_flight.front().index <= done) {
            finished.push_back(std::move(d.in_flight.front()));
            d.in_flight.pop_front();
        }
        for (std::size_t i = 0; i < d.done_callbacks.size();) {
            // The callbacks and their indices are parallel vectors; both must be erased at the
            // same position. i stays put after an erase, since the next element has moved into its
            // place.
            if (d.done_indices[i] <= done) {
                callbacks.push_back(std::move(d.done_callbacks[i]));
                d.done_callbacks.erase(d.done_callbacks.begin() + static_cast<std::ptrdiff_t>(i));
                d.done_indices.erase(d.done_indices.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        empty = d.in_flight.empty();
    }
    for (auto& f : finished) {
        // submit may have taken the slots already, in which case the list is empty here. give_slot
        // and the release of kept resources happen outside queue_lock, so their destructors do not
        // run under it.
        for (auto& slot : f.slots) d.give_slot(slot);
        f.slots.clear();
        f.keep.clear();
        for (auto& action : f.on_submit)
            if (action.done) callbacks.push_back(std::move(action.done));
        f.on_submit.clear();
    }
    if (!finished.empty()) {
        // Emptied records go back for reuse, which saves allocating their vectors again. Beyond
        // 1024 spares the rest are simply dropped.
        constexpr std::size_t kSpareFlights = 1024;
        std::lock_guard guard(d.queue_lock);
        for (auto& f : finished) {
            if (d.spare_flights.size() >= kSpareFlights) break;
            d.spare_flights.push_back(std::move(f));
        }
    }
    std::vector<DeviceImpl::PendingMap> ready;
    {
        std::lock_guard guard(d.map_lock);
        for (std::size_t i = 0; i < d.pending_maps.size();) {
            auto& pending = d.pending_maps[i];
            // A map is granted once the last submission that used the buffer has finished. A
            // buffer not used by any finishes at the next poll if its last use is still 0.
            if (pending.buffer->last_use.load() <= done) {
                // The state changes under map_lock and before the callback runs, so
                // buffer_mapped_range already works inside that callback.
                pending.buffer->map_state = BufferImpl::MapState::Mapped;
                ready.push_back(std::move(pending));
                d.pending_maps.erase(d.pending_maps.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    for (auto& pending : ready)
        if (pending.callback) pending.callback(MapResult::Success);
    // Map callbacks come first, then those from on_submitted_work_done, then those recorded in
    // command buffers. They may submit or map again, as no lock is held.
    for (auto& callback : callbacks) callback();
    // Reported only by a poll that did not wait. After a wait, Complete means the target was
    // reached, whether or not other work is still in flight.
    if (status == PollStatus::Complete && !wait && empty) status = PollStatus::QueueEmpty;
    return status;
}

// ---- buffers ----

std::uint64_t buffer_size(const Buffer& buffer) { return buffer->desc.size; }
std::uint32_t buffer_usage(const Buffer& buffer) { return buffer->desc.usage; }
const TextureDescriptor& texture_descriptor(const Texture& texture) { return texture->desc; }
std::uint64_t texture_id(const Texture& texture) { return texture->id; }

// Queues a mapping that a later poll completes; the callback does not run before that unless the
// request is refused or unmapped first. A refusal raises an error and calls back at once with
// ValidationError.
void buffer_map_async(const Buffer& buffer, MapMode mode, std::uint64_t offset, std::uint64_t size,
                      MapCallback callback) {
    auto& d = *buffer->device;
    std::string refused;
    {
        std::lock_guard guard(d.map_lock);
        std::uint32_t need = mode == MapMode::Read ? BufferMapRead : BufferMapWrite;
        if (!buffer->valid || buffer->destroyed) refused = "The buffer to map is invalid or destroyed";
        else if (!(buffer->desc.usage & need)) refused = "The buffer was not made for this kind of mapping";
        else if (buffer->map_state != BufferImpl::MapState::Unmapped)
            refused = "The buffer is already mapped or being mapped";
        else if (offset % 8 || size % 4 || offset > buffer->desc.size || size > buffer->desc.size - offset)
            refused = "The range to map is out of the buffer or misaligned";
        if (refused.empty()) {
            buffer->map_state = BufferImpl::MapState::Pending;
            buffer->map_offset = offset;
            buffer->map_size = size;
            // The callback is moved away on this path only, so the refusal at the end still has it
            // to call.
            d.pending_maps.push_back({buffer, std::move(callback)});
            return;
        }
    }
    // Raised after map_lock is released, since an uncaptured-error handler may itself call the
    // buffer functions that take it.
    d.raise(ErrorKind::Validation, refused);
    if (callback) callback(MapResult::ValidationError);
}

// The offset counts from the start of the buffer, not of the mapping. With bytes 256 to 768
// mapped, offset 512 allows up to 256 bytes. Outside the mapped range, or without a mapping, the
// span is empty.
std::span<std::uint8_t> buffer_mapped_range(const Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
    std::lock_guard guard(buffer->device->map_lock);
    if (buffer->map_state != BufferImpl::MapState::Mapped || !buffer->memory.mapped || offset < buffer->map_offset ||
        offset > buffer->map_offset + buffer->map_size || size > buffer->map_offset + buffer->map_size - offset)
        return {};
    return {buffer->memory.mapped + offset, static_cast<std::size_t>(size)};
}

void buffer_unmap(const Buffer& buffer) {
    MapCallback aborted;
    {
        std::lock_guard guard(buffer->device->map_lock);
        // Unmapping before the mapping was granted cancels it: the entry leaves pending_maps, so
        // poll cannot grant it later, and its callback gets Aborted instead. The callback runs
        // after the lock is released.
        if (buffer->map_state == BufferImpl::MapState::Pending) {
            auto& pending = buffer->device->pending_maps;
            auto it = std::find_if(pending.begin(), pending.end(), [&](auto& p) { return p.buffer == buffer; });
            if (it != pending.end()) {
                aborted = std::move(it->callback);
                pending.erase(it);
            }
        }
        buffer->map_state = BufferImpl::MapState::Unmapped;
    }
    if (aborted) aborted(MapResult::Aborted);
}

void buffer_destroy(const Buffer& buffer) {
    // Unmapping comes first and by itself, because it takes map_lock and may call back. The Vulkan
    // buffer is not freed here; that happens when the last reference goes, so submissions using it
    // can finish.
    buffer_unmap(buffer);
    std::lock_guard guard(buffer->device->map_lock);
    buffer->destroyed = true;
}

// ---- queue ----

std::pair<BufferImpl*, std::uint64_t> DeviceImpl::staging_space(std::uint64_t size) {
    // A request of 100 bytes takes 112. Offsets thus stay multiples of 16, the largest texel or
    // block size used here, as buffer-to-image copies need offsets that are multiples of it.
    size = round_up(size, 16);
    if (!staging || staging_used + size > staging->desc.size) {
        // The old chunk may still be read by recorded writes; the reference in writes_keep covers
        // those while it waits among the spares.
        if (staging) keep_staging_spare(std::move(staging));
        staging.reset();
        staging_in_batch = false;
        staging = take_staging_spare(size);
        if (!staging) {
            BufferDescriptor desc;
            // A request larger than the usual chunk gets one of exactly its own size, so large
            // writes are not split.
            desc.size = std::max<std::uint64_t>(size, kStagingChunk);
            desc.usage = BufferMapWrite | BufferCopySrc;
            desc.mapped_at_creation = true;
            // No queue work is recorded for host-visible buffers, so this is safe under the queue lock.
            Buffer chunk = make_buffer(shared_from_this(), desc, false);
            if (!chunk->valid) return {nullptr, 0};
            staging = chunk;
        }
        // Set for a reused spare as well as for a new chunk: both are filled from their start.
        staging_used = 0;
    }
    // The chunk is kept, and its use marked, by the submission that takes these writes.
    if (!staging_in_batch) {
        // Once per chunk and batch is enough. submit clears the flag, so a chunk that carries on
        // into the next batch is kept, and its last use marked, again.
        writes_keep.push_back(staging);
        staging_in_batch = true;
    }
    // Space only moves forward and is not given back singly; two writes in one batch therefore
    // never share bytes that the GPU has yet to read.
    std::uint64_t offset = staging_used;
    staging_used += size;
    return {staging.get(), offset};
}

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const {
    auto& d = *impl_;
    std::string refused;
    // The null test comes first because the later ones dereference the buffer. As in the mapping
    // check, the size is compared with what is left after the offset, so the sum cannot wrap.
    if (!buffer || !buffer->valid || buffer->destroyed) refused = "The buffer to write is invalid or destroyed";
    else if (!(buffer->desc.usage & BufferCopyDst)) refused = "The buffer to write was not made as a copy destination";
    else if (offset % 4 || data.size() % 4) refused = "Buffer writes must start and end on multiples of 4 bytes";
    else if (offset > buffer->desc.size || data.size() > buffer->desc.size - offset)
        refused = "The buffer write is out of the buffer";
    else {
        // map_lock is held for this test alone and released before queue_lock is taken below.
        std::lock_guard guard(d.map_lock);
        if (buffer->map_state != BufferImpl::MapState::Unmapped) refused = "The buffer to write is mapped";
    }
    if (!refused.empty()) {
        d.raise(ErrorKind::Validation, refused);
        return;
    }
    // An empty write or a lost device is no error: nothing is recorded and nothing raised.
    if (data.empty() || d.lost.load()) return;
    std::lock_guard guard(d.queue_lock);
    auto [staging, at] = d.staging_space(data.size());
    if (!staging) return;
    // The data is copied before the call returns, so the caller's span need not outlive it. The
    // GPU copy runs with the next submission.
    std::memcpy(staging->memory.mapped + at, data.data(), data.size());
    d.begin_writes();
    Barriers barriers;
    // The chunk is written by the host and only read by the GPU here, so this adds no barrier
    // unless a GPU write came first. Submitting makes host writes visible to the device.
    transition(*staging, staging->global, Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, {}, false},
               barriers);
    // Two writes to the same buffer in one batch get a barrier between them through this state, so
    // the later one wins.
    transition(*buffer, buffer->global, Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, {}, true},
               barriers);
    record_barriers(d.writes_slot.cb, barriers);
    VkBufferCopy region{at, offset, data.size()};
    vkCmdCopyBuffer(d.writes_slot.cb, staging->buffer, buffer->buffer, 1, &region);
    d.issued.fetch_add(1, std::memory_order_relaxed);
    d.writes_keep.push_back(buffer);
}

namespace {

// Why a write of that size into the destination is refused; empty when it isn't.
std::string texture_write_refusal(const TexelCopyTexture& destination, Extent3d size) {
    const Texture& texture = destination.texture;
    if (!texture || !texture->valid) return "The texture to write is invalid";
    if (!(texture->desc.usage & TextureCopyDst)) return "The texture to write was not made as a copy destination";
    if (texture->desc.sample_count != 1 || is_depth(texture->desc.format)) return "The texture cannot be written";
    if (destination.mip_level >= texture->desc.mip_level_count || size.depth != 1 ||
        destination.origin.z >= texture->desc.size.depth)
        return "Only one mip level the texture has, one layer of it, can be written";
    if (const std::uint32_t side = block_side(texture->desc.format);
        destination.origin.x % side || destination.origin.y % side || size.width % side || size.height % side)
        return "A block-compressed write covers whole blocks";
    // Each origin is tested before it is subtracted, so the difference cannot go below zero. In a
    // level 64 wide, origin 48 allows a width of 16 but not 17, and origin 64 allows only a width
    // of 0.
    if (const Extent3d level = mip_level_size(texture->desc.size, destination.mip_level);
        destination.origin.x > level.width || size.width > level.width - destination.origin.x ||
        destination.origin.y > level.height || size.height > level.height - destination.origin.y)
        return "The texture write is out of the texture";
    return {};
}

// Copies from the staging into the texture, recorded among the queue's writes
// with one pair of barriers. The queue's lock is held.
void record_staged_copies(DeviceImpl& d, BufferImpl& staging, const Texture& texture,
                          std::span<const VkBufferImageCopy> copies) {
    d.begin_writes();
    Barriers barriers;
    transition(staging, staging.global, Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, {}, false},
               barriers);
    transition(
        *texture, texture->global,
        Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true},
        barriers);
    record_barriers(d.writes_slot.cb, barriers);
    vkCmdCopyBufferToImage(d.writes_slot.cb, staging.buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           static_cast<std::uint32_t>(copies.size()), copies.data());
    d.issued.fetch_add(1, std::memory_order_relaxed);
    // The chunk is already kept through staging_space; the texture needs its own reference until
    // the copy has run.
    d.writes_keep.push_back(texture);
}

}  // namespace

void Queue::write_texture(const TexelCopyTexture& destination, std::span<const std::uint8_t> data,
                          const TexelCopyBufferLayout& layout, Extent3d size) const {
    auto& d = *impl_;
    std::string refused = texture_write_refusal(destination, size);
    const Texture& texture = destination.texture;
    const TextureFormat format = texture ? texture->desc.format : TextureFormat::Rgba8Unorm;
    const std::uint64_t row = row_bytes(format, size.width);
    // Rows of blocks, for block-compressed formats.
    const std::uint32_t rows = size.height / block_side(format);
    const std::uint64_t pitch = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
    if (refused.empty()) {
        // bytes_per_row may be left out only when there is a single row, as nothing then depends
        // on the distance between rows.
        if (rows > 1 && (!layout.bytes_per_row || pitch < row)) refused = "The data's rows are shorter than the write";
        else if (size.width && rows &&
                 (layout.offset > data.size() || pitch * (rows - 1) + row > data.size() - layout.offset))
            refused = "The data is shorter than the write";
    }
    if (!refused.empty()) {
        d.raise(ErrorKind::Validation, refused);
        return;
    }
    // write_texture_with does the rest and repeats the destination checks. The copy drops the
    // source's padding: rows lie `pitch` apart in the data and `row` apart in the staging.
    write_texture_with(destination, size, [&](std::span<std::uint8_t> out, std::size_t) {
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(out.data() + y * row, data.data() + layout.offset + y * pitch, row);
    });
}

// Lets the caller write the rows straight into the staging memory instead of through a buffer of
// its own. `fill` must write each byte of the span, which can hold data of earlier writes. It is
// not called when the write is refused, empty or on a lost device.
void Queue::write_texture_with(const TexelCopyTexture& destination, Extent3d size, const TextureRowsFill& fill) const {
    auto& d = *impl_;
    if (std::string refused = texture_write_refusal(destination, size); !refused.empty()) {
        d.raise(ErrorKind::Validation, refused);
        return;
    }
    if (size.width == 0 || size.height == 0 || d.lost.load()) return;
    const Texture& texture = destination.texture;
    const std::uint64_t row = row_bytes(texture->desc.format, size.width);
    const std::uint32_t rows = size.height / block_side(texture->desc.format);
    std::lock_guard guard(d.queue_lock);
    auto [staging, at] = d.staging_space(row * rows);
    if (!staging) return;
    // Called with queue_lock held, so it must not call queue or device functions that take that
    // lock.
    fill(std::span<std::uint8_t>(staging->memory.mapped + at, row * rows), row);
    // Row length and image height stay 0, which tells Vulkan that the rows are packed tightly,
    // just as `fill` was told to lay them out.
    VkBufferImageCopy region{};
    region.bufferOffset = at;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, destination.mip_level, destination.origin.z, 1};
    region.imageOffset = {static_cast<std::int32_t>(destination.origin.x),
                          static_cast<std::int32_t>(destination.origin.y), 0};
    region.imageExtent = {size.width, size.height, 1};
    record_staged_copies(d, *staging, texture, std::span<const VkBufferImageCopy>(&region, 1));
}

// Writes several regions with one staging request and one copy command. The first loop checks
// every region before anything is recorded, so a single bad one refuses the whole call and leaves
// the texture untouched.
void Queue::write_texture_regions(const Texture& texture, std::uint32_t mip_level, std::span<const std::uint8_t> data,
                                  std::uint32_t bytes_per_row, std::span<const TextureRegion> regions) const {
    auto& d = *impl_;
    const TextureFormat format = texture ? texture->desc.format : TextureFormat::Rgba8Unorm;
    const std::uint32_t side = block_side(format);
    std::uint64_t total = 0;
    for (const TextureRegion& r : regions) {
        std::string refused = texture_write_refusal({texture, mip_level, r.origin}, r.size);
        const std::uint64_t row = row_bytes(format, r.size.width);
        const std::uint32_t rows = r.size.height / side;
        if (refused.empty() && rows > 1 && bytes_per_row < row) refused = "The data's rows are shorter than the write";
        else if (refused.empty() && r.size.width && rows &&
                 (r.offset > data.size() || std::uint64_t{bytes_per_row} * (rows - 1) + row > data.size() - r.offset))
            refused = "The data is shorter than the write";
        if (!refused.empty()) {
            d.raise(ErrorKind::Validation, refused);
            return;
        }
        // Empty regions add nothing here and are skipped in the second loop as well; the two tests
        // must agree, or the copies would not fit the room asked for.
        if (r.size.width && r.size.height) total += row * rows;
    }
    if (total == 0 || d.lost.load()) return;
    std::lock_guard guard(d.queue_lock);
    auto [staging, at] = d.staging_space(total);
    if (!staging) return;
    // The regions' rows back to back in the staging.
    std::vector<VkBufferImageCopy> copies;
    // Room for the full number up front means that adding copies does not reallocate.
    copies.reserve(regions.size());
    std::uint64_t into = at;
    for (const TextureRegion& r : regions) {
        if (!r.size.width || !r.size.height) continue;
        const std::uint64_t row = row_bytes(format, r.size.width);
        const std::uint32_t rows = r.size.height / side;
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(staging->memory.mapped + into + y * row,
                        data.data() + r.offset + std::uint64_t{y} * bytes_per_row, row);
        VkBufferImageCopy& copy = copies.emplace_back();
        copy.bufferOffset = into;
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip_level, r.origin.z, 1};
        copy.imageOffset = {static_cast<std::int32_t>(r.origin.x), static_cast<std::int32_t>(r.origin.y), 0};
        copy.imageExtent = {r.size.width, r.size.height, 1};
        // Advances by whole rows, so each region starts at a multiple of the texel or block size.
        // RGBA8 regions of 10 by 3 and 4 by 4 take 120 and 64 bytes, at offsets 0 and 120 from
        // `at`.
        into += row * rows;
    }
    record_staged_copies(d, *staging, texture, copies);
}

void Queue::on_submitted_work_done(std::function<void()> callback) const {
    std::lock_guard guard(impl_->queue_lock);
    impl_->done_callbacks.push_back(std::move(callback));
    // Ties the callback to what has been submitted so far; writes still waiting in the batch are
    // not included. If nothing was ever submitted the index is 0, and the next poll that gets past
    // its loss check runs it.
    impl_->done_indices.push_back(impl_->last_submitted);
}

// Checks the command buffers, then sends the accepted ones in a single driver submission behind
// the queue's own writes. A refused buffer is left out with an error while the others still go.
// Even with none accepted a submission is made, which carries pending writes and gives the caller
// an index to wait for.
SubmissionIndex Queue::submit(std::vector<CommandBuffer> buffers) const {
    auto& d = *impl_;
    std::vector<std::shared_ptr<CommandBufferImpl>> accepted;
    for (auto& b : buffers) {
        if (!b) continue;
        auto& c = *b.impl();
        if (c.submitted) {
            d.raise(ErrorKind::Validation, "A command buffer was submitted twice");
            continue;
        }
        // Marked before the validity check, so a buffer refused as invalid also counts as used up,
        // and handing it in again reports a second submission.
        c.submitted = true;
        if (!c.valid) {
            d.raise(ErrorKind::Validation, "An invalid command buffer was submitted");
            continue;
        }
        bool mapped = false;
        {
            // Commands must not run on a buffer that the host has mapped or is waiting to map. A
            // pending map counts too, since only Unmapped passes.
            std::lock_guard guard(d.map_lock);
            for (auto& [resource, entry] : c.tracked)
                if (!resource->is_image &&
                    static_cast<BufferImpl*>(resource)->map_state != BufferImpl::MapState::Unmapped)
                    mapped = true;
        }
        if (mapped) {
            d.raise(ErrorKind::Validation, "A buffer the command buffer uses is mapped");
            continue;
        }
        accepted.push_back(b.impl());
    }
    std::vector<OnSubmit> maps;
    SubmissionIndex index;
    {
        std::lock_guard guard(d.queue_lock);
        if (d.lost.load()) return d.last_submitted;
        InFlight f;
        // Taken under queue_lock, which stays held until the driver has the submission. Timeline
        // values must rise with each signal, so two threads must not swap order between these
        // points.
        f.index = index = ++d.last_submitted;
        std::vector<VkCommandBufferSubmitInfo> infos;
        auto add = [&](VkCommandBuffer cb) {
            VkCommandBufferSubmitInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
            info.commandBuffer = cb;
            infos.push_back(info);
        };
        // The queue's writes go first; the first command buffer's barriers
        // ride at their end instead of in a buffer of their own.
        VkCommandBuffer open_writes = VK_NULL_HANDLE;
        if (d.writes_open) {
            open_writes = d.writes_slot.cb;
            add(d.writes_slot.cb);
            // The slot's ownership moves to the submission. Emptying writes_slot and clearing
            // writes_open makes the next write take a fresh command buffer.
            f.slots.push_back(d.writes_slot);
            d.writes_slot = {};
            d.writes_open = false;
            for (auto& kept : d.writes_keep) {
                // A buffer's last_use is what poll compares when it decides whether a mapping can
                // be granted.
                kept->last_use.store(index);
                f.keep.push_back(std::move(kept));
            }
            d.writes_keep.clear();
            // The chunk's room left takes the next submission's writes.
            d.staging_in_batch = false;
        }
        // Taken in order, because each buffer's barriers depend on the state that the one before
        // it left in `global`.
        for (auto& c : accepted) {
            Barriers before;
            for (auto& [resource, entry] : c->tracked) {
                // A command buffer is recorded without knowing what precedes it, so the step from
                // the global state to its first use is worked out only now. `transition` also
                // moves `global` to that first use. Unless first_open is set, the state at the end
                // of the recording then replaces it for the buffers that follow.
                transition(*resource, resource->global, entry.first, before);
                if (!entry.first_open) resource->global = entry.current;
                resource->last_use.store(index);
            }
            if (!before.empty() && open_writes) {
                record_barriers(open_writes, before);
            } else if (!before.empty()) {
                // Later command buffers, or a first one with no writes ahead of it, need a small
                // command buffer of their own for the barriers, placed directly before them in the
                // submission.
                CmdSlot slot = d.take_slot();
                VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
                begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
                vkBeginCommandBuffer(slot.cb, &begin);
                record_barriers(slot.cb, before);
                vkEndCommandBuffer(slot.cb);
                add(slot.cb);
                f.slots.push_back(slot);
            }
            if (open_writes) {
                // The writes must end before the first command buffer is added. From here on
                // barriers can no longer ride in them, which is why the variable is cleared.
                vkEndCommandBuffer(open_writes);
                open_writes = VK_NULL_HANDLE;
            }
            add(c->slot.cb);
            // The slot now belongs to the submission and returns to the pool list once it is
            // finished. Clearing c->slot leaves the command buffer object with nothing to give
            // back.
            f.slots.push_back(c->slot);
            c->slot = {};
            for (auto& kept : c->keep) f.keep.push_back(std::move(kept));
            c->keep.clear();
            for (auto& action : c->on_submit) {
                // Mappings are requested after the submission, below; the other actions stay with
                // it until poll finds it finished.
                if (action.map_buffer) maps.push_back(std::move(action));
                else f.on_submit.push_back(std::move(action));
            }
            c->on_submit.clear();
        }
        // Still open only when no command buffer was accepted, so the writes go out alone.
        if (open_writes) vkEndCommandBuffer(open_writes);
        VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
        signal.semaphore = d.timeline;
        signal.value = index;
        signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
        submit.commandBufferInfoCount = static_cast<std::uint32_t>(infos.size());
        submit.pCommandBufferInfos = infos.data();
        submit.signalSemaphoreInfoCount = 1;
        submit.pSignalSemaphoreInfos = &signal;
        d.issued.fetch_add(1, std::memory_order_relaxed);
        VkResult r;
        {
            // The driver requires calls on one VkQueue to be synchronized, and this lock covers
            // just that call; the device's own lists are under queue_lock.
            std::lock_guard driver_queue(d.vk_queue_lock);
            r = d.result_of(DriverCall::QueueSubmit, vkQueueSubmit2(d.queue, 1, &submit, VK_NULL_HANDLE));
        }
        if (r != VK_SUCCESS) d.mark_lost(lost_message(r, "the queue refused a submission"));
        else d.note_submission(index);
        // Added even after a failed submission, so the command pools and references it took have
        // an owner and are released later.
        d.in_flight.push_back(std::move(f));
        // Command pools of finished submissions go back now, so a caller that
        // submits many times between polls reuses them instead of making more;
        // the rest of each submission is let go by the next poll.
        // Entries up to `slots_reclaimed` were emptied already; starting past
        // them keeps this walk short when polls are rare.
        const SubmissionIndex done = d.completed();
        // Indices in the deque rise, so a binary search finds the start. With 3 to 8 in flight, 5
        // reclaimed and 7 done, it starts at 6, empties 6 and 7, and sets the mark to 7.
        auto it = std::upper_bound(d.in_flight.begin(), d.in_flight.end(), d.slots_reclaimed,
                                   [](SubmissionIndex v, const InFlight& e) { return v < e.index; });
        for (; it != d.in_flight.end() && it->index <= done; ++it) {
            for (auto& slot : it->slots) d.give_slot(slot);
            // An emptied list leaves the later poll nothing to give back, so a slot cannot land in
            // free_slots twice.
            it->slots.clear();
            d.slots_reclaimed = it->index;
        }
    }
    // Runs after queue_lock is released, as a refused mapping calls back at once. Each buffer's
    // last_use already holds this index, so the mapping waits for the submission just made.
    for (auto& action : maps)
        buffer_map_async(action.map_buffer, action.map_mode, 0, action.map_buffer->desc.size,
                         std::move(action.map_callback));
    return index;
}

}  // namespace pennon_webgpu
