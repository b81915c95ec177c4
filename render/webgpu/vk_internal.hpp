#pragma once
// Inside the layer: the Vulkan objects behind the handles of webgpu.hpp. Only
// the layer's own sources include this (it pulls in the Vulkan header).
#include "render/webgpu/command_memory.hpp"
#include "render/webgpu/memory_blocks.hpp"
#include "render/webgpu/webgpu.hpp"

#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pennon_webgpu {

// The queue's staging chunks: the standard size, and what a larger write asks.
inline constexpr std::uint64_t kStagingChunk = 1 << 16;

// What one use of a resource needs: the stages and accesses, the image layout.
struct Use {
    VkPipelineStageFlags2 stages = 0;
    VkAccessFlags2 access = 0;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    bool write = false;
};

// What is known of a resource's accesses since its last write: the write's
// stages and accesses, and the reads it has been made visible to.
struct UseState {
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkPipelineStageFlags2 write_stages = 0;
    VkAccessFlags2 write_access = 0;
    VkPipelineStageFlags2 read_stages = 0;
    VkAccessFlags2 read_access = 0;
};

// Resources whose accesses the layer tracks.
class Tracked {
public:
    virtual ~Tracked() = default;
    bool is_image = false;
    VkImage image = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkImageAspectFlags aspect = 0;
    UseState global;                           // under the device's queue lock
    std::atomic<SubmissionIndex> last_use{0};  // the last submission that used it
};

struct Barriers {
    std::vector<VkImageMemoryBarrier2> images;
    std::vector<VkBufferMemoryBarrier2> buffers;
    bool empty() const { return images.empty() && buffers.empty(); }
    void clear() {
        images.clear();
        buffers.clear();
    }
};

// Moves `state` to `use`, adding the barrier it needs (if any) to `out`.
void transition(const Tracked& resource, UseState& state, const Use& use, Barriers& out);
void record_barriers(VkCommandBuffer cb, Barriers& barriers);

// A command pool with its one command buffer and the host memory they record
// into; `DeviceImpl::destroy_slot` destroys the three together.
struct CmdSlot {
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    CommandMemory* memory = nullptr;
};

class BufferImpl final : public Tracked {
public:
    enum class MapState : std::uint8_t { Unmapped, Pending, Mapped };
    std::shared_ptr<DeviceImpl> device;
    BufferDescriptor desc;
    Allocation memory;
    bool valid = false;
    bool destroyed = false;
    // Map state, under the device's map lock.
    MapState map_state = MapState::Unmapped;
    std::uint64_t map_offset = 0, map_size = 0;
    ~BufferImpl() override;
};

class TextureImpl final : public Tracked {
public:
    std::shared_ptr<DeviceImpl> device;
    TextureDescriptor desc;
    Allocation memory;
    VkImageView view = VK_NULL_HANDLE;  // layer 0
    VkImageView cube_view = VK_NULL_HANDLE;
    std::vector<VkImageView> layer_views;  // attachments of a texture with several layers
    VkFormat format = VK_FORMAT_UNDEFINED;
    std::uint64_t id = 0;
    bool valid = false;
    bool borrowed_image = false;  // a swap chain's: the swap chain destroys it
    // A texture of create_host_texture: its first row in mapped memory, and the bytes from row to row.
    std::uint8_t* host_rows = nullptr;
    std::uint64_t host_pitch = 0;
    ~TextureImpl() override;
};

class SamplerImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    VkSampler sampler = VK_NULL_HANDLE;
    ~SamplerImpl();
};

class ShaderModuleImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    VkShaderModule module = VK_NULL_HANDLE;
    ~ShaderModuleImpl();
};

class BindGroupLayoutImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    std::vector<BindGroupLayoutEntry> entries;  // sorted by binding
    std::uint32_t dynamic_count = 0;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    bool valid = false;
    ~BindGroupLayoutImpl();
};

class PipelineLayoutImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    std::vector<BindGroupLayout> groups;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    bool valid = false;
    ~PipelineLayoutImpl();
};

class BindGroupImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    BindGroupLayout layout;
    std::vector<BindGroupEntry> entries;      // by the layout's order
    std::vector<std::uint64_t> dynamic_room;  // of each dynamic entry in order: bytes past its range in the buffer
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    bool valid = false;
    ~BindGroupImpl();
};

class RenderPipelineImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    RenderPipelineDescriptor desc;
    std::vector<std::uint64_t> vertex_end;  // per vertex buffer: the end of its last attribute
    VkPipeline pipeline = VK_NULL_HANDLE;   // a fetch pipeline's is made for fetch passes
    bool valid = false;
    bool counted = false;  // in the device's live pipelines
    // The same pipeline made for fetch passes, on its first use in one (under twin_lock).
    mutable std::mutex twin_lock;
    mutable VkPipeline fetch_twin = VK_NULL_HANDLE;
    ~RenderPipelineImpl();
};

class ComputePipelineImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    ComputePipelineDescriptor desc;
    VkPipeline pipeline = VK_NULL_HANDLE;
    bool valid = false;
    ~ComputePipelineImpl();
};

class QuerySetImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    QuerySetDescriptor desc;
    VkQueryPool pool = VK_NULL_HANDLE;
    bool valid = false;
    ~QuerySetImpl();
};

// Per resource in one encoder: the first use (what the submission must bring
// the resource to) and the state after the encoder's last use.
struct TrackEntry {
    Use first;
    bool first_open = true;  // only reads in the first layout so far: they join `first`
    UseState current;
};

struct OnSubmit {
    Buffer map_buffer;
    MapMode map_mode = MapMode::Read;
    MapCallback map_callback;
    std::function<void()> done;
};

class CommandBufferImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    CmdSlot slot;
    std::vector<std::pair<Tracked*, TrackEntry>> tracked;
    std::vector<std::shared_ptr<const void>> keep;
    std::vector<OnSubmit> on_submit;
    bool valid = true;
    bool submitted = false;
    ~CommandBufferImpl();
};

struct PassCommand {
    enum Kind : std::uint8_t {
        Pipeline,
        Group,
        Vertex,
        Index,
        Scissor,
        Viewport,
        StencilReference,
        Draw,
        DrawIndexed,
        Timestamp
    } kind;
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    std::int32_t e = 0;
    const void* object = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t dyn_start = 0, dyn_count = 0;
};

class EncoderImpl {
public:
    std::shared_ptr<DeviceImpl> device;
    CmdSlot slot;
    std::unordered_map<Tracked*, std::size_t> index;  // into `tracked`
    std::vector<std::pair<Tracked*, TrackEntry>> tracked;
    std::vector<std::shared_ptr<const void>> keep;
    std::vector<OnSubmit> on_submit;
    std::optional<std::string> error;
    Barriers barriers;
    std::uint64_t issued = 0;

    // The open pass.
    bool in_pass = false;
    RenderPassDescriptor pass;
    Extent3d pass_size;
    std::vector<PassCommand> commands;
    std::vector<std::uint32_t> dynamic_offsets;
    std::vector<std::pair<Tracked*, Use>> pass_uses;
    std::unordered_set<const void*> pass_seen;
    const RenderPipelineImpl* pipeline = nullptr;
    const BindGroupImpl* groups[8] = {};
    const BufferImpl* vertex[16] = {};
    std::uint64_t vertex_size[16] = {};
    const BufferImpl* index_buffer = nullptr;
    std::uint64_t index_size = 0;
    std::shared_ptr<TextureImpl> stale_twin;  // the open stale fetch pass's (stale_fetch.cpp)
    // The open compute pass (in_pass is set too); its commands go to the driver as recorded.
    bool compute_pass = false;
    const ComputePipelineImpl* compute_pipeline = nullptr;
    const BindGroupImpl* compute_groups[8] = {};

    // Queries written in this encoder, per query set (they resolve; the others give 0).
    std::vector<std::pair<QuerySetImpl*, std::vector<bool>>> written;

    void fail(std::string message);
    // Checks a timestamp write; resets the query (outside passes) and marks it written.
    bool timestamp_ok(const QuerySet& set, std::uint32_t index);
    void reset_and_mark(QuerySetImpl* set, std::uint32_t index);
    void use(Tracked& resource, const std::shared_ptr<const void>& keeper, const Use& use);
    void flush_barriers();
    void pass_use(Tracked& resource, const std::shared_ptr<const void>& keeper, const Use& use);
    void end_pass();
    ~EncoderImpl();
};

struct InFlight {
    SubmissionIndex index = 0;
    std::vector<CmdSlot> slots;
    std::vector<std::shared_ptr<const void>> keep;
    std::vector<OnSubmit> on_submit;
};

struct ErrorScope {
    ErrorFilter filter;
    std::optional<GpuError> error;
};

class InstanceImpl {
public:
    InstanceDescriptor desc;
    bool xlib_surfaces = false;  // VK_KHR_surface and VK_KHR_xlib_surface are enabled
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    std::atomic<std::uint64_t> messages{0};
    ~InstanceImpl();
};

class AdapterImpl {
public:
    std::shared_ptr<InstanceImpl> instance;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    AdapterInfo info;
    Limits limits;
    Features features = 0;
    DownlevelCapabilities downlevel;
    float max_anisotropy = 1.0f;  // 1 when the device has no anisotropic sampling
};

class DeviceImpl : public std::enable_shared_from_this<DeviceImpl> {
public:
    std::shared_ptr<InstanceImpl> instance;
    std::shared_ptr<AdapterImpl> adapter;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkSemaphore timeline = VK_NULL_HANDLE;
    VkPipelineCache pipeline_cache = VK_NULL_HANDLE;
    Limits limits;
    float max_anisotropy = 1.0f;  // 1: samplers are never anisotropic
    Features features = 0;
    MemoryHints hints;
    std::unique_ptr<MemoryBlocks> memory;
    VkPhysicalDeviceMemoryProperties memory_properties{};
    std::atomic<bool> lost{false};
    bool swapchains = false;  // VK_KHR_swapchain is enabled
    std::atomic<std::uint64_t> live_pipelines{0};
    std::atomic<std::uint64_t> issued{0};
    std::atomic<std::uint64_t> next_texture_id{1};
    float timestamp_period = 1.0f;

    // Queue state: submissions, the queue's own writes, every resource's global state.
    std::mutex queue_lock;
    // The driver's queue itself, for each call on it (submits, presents, waits
    // for the device), taken inside queue_lock where both are held: a present
    // on its own thread holds this one alone, so that the queue's writes and
    // recording go on while a software adapter's present copies the picture out.
    std::mutex vk_queue_lock;
    SubmissionIndex last_submitted = 0;
    std::deque<InFlight> in_flight;
    SubmissionIndex slots_reclaimed = 0;  // in_flight entries up to here have no slots left
    // Finished entries, emptied, whose vectors one-pass submissions take again
    // instead of allocating their own for every draw.
    std::vector<InFlight> spare_flights;
    CmdSlot writes_slot;
    bool writes_open = false;
    std::vector<std::shared_ptr<Tracked>> writes_keep;
    Buffer staging;  // the queue's current staging chunk for writes
    std::uint64_t staging_used = 0;
    // Filled chunks, reused once the GPU has read them: a write per submission
    // would otherwise make a chunk each time, and a picture's upload a chunk of
    // its own size every frame (staging_spares.cpp).
    std::vector<Buffer> staging_spares;
    bool staging_in_batch = false;                      // the current chunk is in writes_keep
    std::vector<std::function<void()>> done_callbacks;  // queue.on_submitted_work_done, with their index
    std::vector<SubmissionIndex> done_indices;
    // Device::on_submitted's listener, called under queue_lock with each submission made.
    std::function<void(SubmissionIndex)> submit_listener;
    void note_submission(SubmissionIndex index) {  // under queue_lock
        if (submit_listener) submit_listener(index);
    }

    std::mutex slot_lock;
    std::vector<CmdSlot> free_slots;

    // Render pass objects of fetch passes, by their FetchPassKey.
    std::mutex render_pass_lock;
    std::unordered_map<std::uint32_t, VkRenderPass> render_passes;
    std::vector<std::pair<std::vector<PassCommand>, std::vector<std::uint32_t>>> spare_lists;

    std::mutex map_lock;
    struct PendingMap {
        Buffer buffer;
        MapCallback callback;
    };
    std::vector<PendingMap> pending_maps;

    std::mutex scope_lock;
    std::vector<ErrorScope> scopes;
    std::function<void(const GpuError&)> uncaptured;
    std::function<void(std::string_view)> lost_handler;

    std::atomic<std::uint32_t> fail_allocations{0};
    std::atomic<bool> stale_fetch{false};  // Device::stale_fetch_for_test
    // Results replacing the driver's next answer, by `DriverCall`; 0 replaces nothing.
    std::array<std::atomic<std::int32_t>, 2> replaced_results{};
    VkResult result_of(DriverCall call, VkResult driver) {
        const std::int32_t r = replaced_results[static_cast<std::size_t>(call)].exchange(0);
        return r != 0 ? static_cast<VkResult>(r) : driver;
    }

    void raise(ErrorKind kind, std::string message);
    std::optional<Allocation> allocate(const VkMemoryRequirements& requirements, bool host_visible, bool dedicated);
    CmdSlot take_slot();
    void give_slot(CmdSlot slot);
    void destroy_slot(CmdSlot slot);
    SubmissionIndex completed();
    void begin_writes();  // under queue_lock
    void writes_barriers(Barriers& barriers);
    std::pair<BufferImpl*, std::uint64_t> staging_space(std::uint64_t size);  // under queue_lock
    void keep_staging_spare(Buffer chunk);                                    // under queue_lock
    Buffer take_staging_spare(std::uint64_t size);                            // under queue_lock
    void mark_lost(std::string_view why);
    void shutdown();
    ~DeviceImpl();
};

// The driver's description of a render pipeline (pointing into itself: made in place).
struct PipelineInfo {
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    std::vector<std::uint64_t> vertex_end;  // per vertex buffer: the end of its last attribute
    std::vector<VkSpecializationMapEntry> constant_entries;
    std::vector<std::uint32_t> constant_values;
    VkSpecializationInfo specialization{};
    VkPipelineShaderStageCreateInfo stages[2]{};
    VkPipelineVertexInputStateCreateInfo vertex{};
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    VkPipelineViewportStateCreateInfo viewport{};
    VkPipelineRasterizationStateCreateInfo raster{};
    VkPipelineMultisampleStateCreateInfo multisample{};
    VkPipelineColorBlendAttachmentState blend{};
    VkPipelineDepthStencilStateCreateInfo depth_stencil{};
    VkPipelineColorBlendStateCreateInfo color_blend{};
    VkDynamicState dynamic_states[3] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                        VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo dynamic{};
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkPipelineRenderingCreateInfo rendering{};
    VkGraphicsPipelineCreateInfo info{};
    PipelineInfo() = default;
    PipelineInfo(const PipelineInfo&) = delete;
    PipelineInfo& operator=(const PipelineInfo&) = delete;
};
// Fills `out` from a descriptor; the refusal's text when it breaks the WebGPU rules or a limit.
std::optional<std::string> describe_pipeline(const RenderPipelineDescriptor& descriptor, const Limits& limits,
                                             PipelineInfo& out);

// Fetch passes (fetch_pass.cpp): render pass objects whose one subpass has the
// colour attachment also as input attachment 0, in the general layout, ordered
// in rasterization order.
struct FetchPassKey {
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::uint32_t sample_count = 1;
    bool resolve = false;  // multisampled passes resolve: always, here
    bool stencil = false;
    LoadOp color_load = LoadOp::Clear, stencil_load = LoadOp::Clear;
    bool color_store = true, stencil_store = true;
    std::optional<LoadOp> depth_load;
    bool stale = false;  // the test switch's pass (stale_fetch.cpp)
    std::uint32_t packed() const;
};
// The device's render pass of this key, made on first use; none when the driver refuses.
VkRenderPass fetch_render_pass(DeviceImpl& device, const FetchPassKey& key);
// The sample count of a fetch pass's attachments.
VkSampleCountFlagBits fetch_samples(const FetchPassKey& key);
// A fetch pass's render pass over its colour attachments: input attachment 0,
// `drawn` the one drawn into, then the key's resolve target and stencil. Kept in
// the device's cache; the caller holds render_pass_lock and found none of the key.
VkRenderPass make_fetch_render_pass(DeviceImpl& device, const FetchPassKey& key,
                                    std::vector<VkAttachmentDescription> attachments, std::uint32_t drawn);
// A pipeline of this descriptor made for the fetch passes of its format, sample
// count and stencil; none when the driver refuses.
VkPipeline make_fetch_pipeline(DeviceImpl& device, const RenderPipelineDescriptor& descriptor);
// The pipeline to bind in a fetch pass: a fetch pipeline itself, another's twin made on first use.
VkPipeline pipeline_for_fetch_pass(const RenderPipelineImpl& pipeline);
// Begins `pass` over the colour views (each cleared to the pass's clear colour),
// then the pass's resolve target and depth-stencil; the framebuffer is kept with
// the encoder's resources. False when the driver refused it.
bool begin_fetch_render_pass(EncoderImpl& encoder, VkCommandBuffer cb, VkRenderPass pass,
                             std::vector<VkImageView> views);
// Begins the render pass of an encoder's open fetch pass (the framebuffer kept
// alive with the encoder's resources); false when the driver refused it.
bool begin_fetch_pass(EncoderImpl& encoder, VkCommandBuffer cb);
// Under the device's stale-fetch test switch (stale_fetch.cpp): the pass of this
// key drawn into a twin of its attachment while its fragments read the
// attachment as it was when the pass began; the twin is copied back when it ends.
bool begin_stale_fetch_pass(EncoderImpl& encoder, VkCommandBuffer cb, FetchPassKey key);
void end_stale_fetch_pass(EncoderImpl& encoder, VkCommandBuffer cb);

VkFormat vk_format(TextureFormat format);
// Whether the adapter's queue family can present to the surface (surface.cpp).
bool can_present(const AdapterImpl& adapter, const void* surface);
// A texture of one level and layer whose pixels the host reads where they lie
// (in the general layout, once the queue is done with them); not valid where
// the adapter makes no such texture, with no error raised.
Texture create_host_texture(const Device& device, const TextureDescriptor& desc);
VkCompareOp vk_compare(CompareFunction function);
VkStencilOp vk_stencil_op(StencilOperation op);
std::uint64_t vertex_format_size(VertexFormat format);
bool is_depth(TextureFormat format);

}  // namespace pennon_webgpu
