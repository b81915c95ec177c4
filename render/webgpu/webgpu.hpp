#pragma once
// A WebGPU-shaped GPU interface of our own, implemented on Vulkan 1.3. Objects
// are shared handles; every call is checked against the WebGPU rules before
// anything reaches the driver, and a refused call raises an error in the
// device's current error scope instead. Synchronisation is implicit: each
// resource's layout and last access are tracked and barriers are placed at pass
// boundaries and between submissions. No Vulkan header is included here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/webgpu/device_request_error.hpp"
#include "render/webgpu/surface_error.hpp"

namespace pennon_webgpu {

// Graphics APIs, numbered as sets of them are written: API n is bit 1 << n.
enum class Api : std::uint8_t { Noop = 0, Vulkan = 1, Metal = 2, Dx12 = 3, Gl = 4, BrowserWebGpu = 5 };
using ApiSet = std::uint32_t;
constexpr ApiSet api_bit(Api api) { return ApiSet{1} << static_cast<unsigned>(api); }
std::string_view api_name(Api api);  // "Noop", "Vulkan", "Metal", "Dx12", "Gl", "BrowserWebGpu"

enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };

struct InstanceFlags {
    bool debug = false;
    bool validation = false;
    bool discard_labels = false;
    bool allow_noncompliant = false;
    bool gpu_based_validation = false;
    bool validate_indirect = false;
    bool strict = false;
};

enum class GlDebugFns : std::uint8_t { Auto, On, Off };
struct BackendOptions {
    GlDebugFns gl_debug_fns = GlDebugFns::Off;
};

struct AdapterInfo {
    std::string name;
    std::uint32_t vendor = 0;
    std::uint32_t device = 0;
    DeviceType device_type = DeviceType::Other;
    std::string driver;
    std::string driver_info;
    Api backend = Api::Noop;
    std::string pci_bus_id;  // empty when the driver does not say
};

// WebGPU limits, by their standard names, and the implementation's own beyond them.
struct Limits {
    std::uint32_t max_texture_dimension_1d = 0;
    std::uint32_t max_texture_dimension_2d = 0;
    std::uint32_t max_texture_dimension_3d = 0;
    std::uint32_t max_texture_array_layers = 0;
    std::uint32_t max_bind_groups = 0;
    std::uint32_t max_bind_groups_plus_vertex_buffers = 0;
    std::uint32_t max_bindings_per_bind_group = 0;
    std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 0;
    std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 0;
    std::uint32_t max_sampled_textures_per_shader_stage = 0;
    std::uint32_t max_samplers_per_shader_stage = 0;
    std::uint32_t max_storage_buffers_per_shader_stage = 0;
    std::uint32_t max_storage_textures_per_shader_stage = 0;
    std::uint32_t max_uniform_buffers_per_shader_stage = 0;
    std::uint64_t max_uniform_buffer_binding_size = 0;
    std::uint64_t max_storage_buffer_binding_size = 0;
    std::uint32_t max_vertex_buffers = 0;
    std::uint64_t max_buffer_size = 0;
    std::uint32_t max_vertex_attributes = 0;
    std::uint32_t max_vertex_buffer_array_stride = 0;
    std::uint32_t max_inter_stage_shader_variables = 0;
    std::uint32_t min_uniform_buffer_offset_alignment = 0;
    std::uint32_t min_storage_buffer_offset_alignment = 0;
    std::uint32_t max_color_attachments = 0;
    std::uint32_t max_color_attachment_bytes_per_sample = 0;
    std::uint32_t max_compute_workgroup_storage_size = 0;
    std::uint32_t max_compute_invocations_per_workgroup = 0;
    std::uint32_t max_compute_workgroup_size_x = 0;
    std::uint32_t max_compute_workgroup_size_y = 0;
    std::uint32_t max_compute_workgroup_size_z = 0;
    std::uint32_t max_compute_workgroups_per_dimension = 0;
    // Beyond the standard.
    std::uint32_t max_non_sampler_bindings = 0;
    std::uint32_t max_buffers_per_shader_stage = 0;
    std::uint32_t max_binding_array_elements = 0;
    std::uint32_t max_immediate_size = 0;
    std::uint32_t max_task_mesh_limits = 0;
    std::uint32_t max_acceleration_structures = 0;
    std::uint32_t max_multiview_views = 0;

    bool operator==(const Limits&) const = default;
};

// Optional features, a bit set.
enum Feature : std::uint32_t {
    FeatureTimestampQuery = 1u << 0,
    FeatureTextureCompressionBc = 1u << 1,
    FeatureFloat32Filterable = 1u << 2,
    FeatureTimestampInEncoders = 1u << 3,
    FeatureTimestampInPasses = 1u << 4,
    FeatureAdapterFormatFeatures = 1u << 5,
    FeaturePipelineCache = 1u << 6,
    FeatureTextureRegionResolve = 1u << 7,
    FeatureAdvancedBlend = 1u << 8,     // on Vulkan: VK_EXT_blend_operation_advanced
    FeatureFramebufferFetch = 1u << 9,  // on Vulkan: VK_EXT_rasterization_order_attachment_access
};
using Features = std::uint32_t;

struct DownlevelCapabilities {
    bool compute_shaders = false;
    bool base_vertex = false;
};

// How the device sub-allocates memory (manual form) and the driver workarounds.
struct MemoryHints {
    std::uint64_t block_min = 16u << 20;
    std::uint64_t block_max = 16u << 20;
    bool written_textures_apart = false;
    bool committed_textures_zeroed = false;
    bool cpu_buffers_kept_mapped = false;
    bool shared_sampler_index_buffer = false;
    bool operator==(const MemoryHints&) const = default;
};

enum class ErrorKind : std::uint8_t { Validation, OutOfMemory, Internal };
struct GpuError {
    ErrorKind kind = ErrorKind::Validation;
    std::string message;
};
enum class ErrorFilter : std::uint8_t { Validation, OutOfMemory, Internal };

// Usage bits, as WebGPU numbers them.
enum BufferUsage : std::uint32_t {
    BufferMapRead = 0x1,
    BufferMapWrite = 0x2,
    BufferCopySrc = 0x4,
    BufferCopyDst = 0x8,
    BufferIndex = 0x10,
    BufferVertex = 0x20,
    BufferUniform = 0x40,
    BufferStorage = 0x80,
    BufferQueryResolve = 0x200,
};
enum TextureUsage : std::uint32_t {
    TextureCopySrc = 0x1,
    TextureCopyDst = 0x2,
    TextureBinding = 0x4,
    TextureStorage = 0x8,
    TextureRenderAttachment = 0x10,
    // Beyond the standard (FeatureFramebufferFetch): a colour attachment that
    // fetch passes drawing into it may read at each fragment (an input attachment).
    TextureInputAttachment = 0x20,
    // Beyond the standard: an attachment whose pixels live only within a pass
    // (loaded by a clear, not stored); no copy, binding or storage use, and not
    // zeroed at creation. It may take no memory where the driver offers that.
    TextureTransientAttachment = 0x40,
};
enum class TextureFormat : std::uint8_t {
    Rgba8Unorm,
    Bgra8Unorm,
    R8Unorm,
    Rgba16Float,
    Depth24PlusStencil8,
    R32Float,
    Rg32Float,
    Rgba32Float,
    Bc3RgbaUnorm,  // needs FeatureTextureCompressionBc; 4x4 blocks of 16 bytes
    // sRGB-encoded: written linear, stored encoded. Window surfaces offer them.
    Rgba8UnormSrgb,
    Bgra8UnormSrgb,
};
constexpr bool is_srgb(TextureFormat format) {
    return format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb;
}
// Bytes of one texel, or of one block for a block-compressed format.
std::uint32_t bytes_per_texel(TextureFormat format);
// Texels along one side of a block: 4 for block-compressed formats, else 1.
std::uint32_t block_side(TextureFormat format);
// Bytes of one row of blocks covering `width` texels.
std::uint64_t row_bytes(TextureFormat format, std::uint32_t width);

struct Extent3d {
    std::uint32_t width = 1, height = 1, depth = 1;
    bool operator==(const Extent3d&) const = default;
};
struct Origin3d {
    std::uint32_t x = 0, y = 0, z = 0;
};

class DeviceImpl;
class BufferImpl;
class TextureImpl;
class SamplerImpl;
class ShaderModuleImpl;
class BindGroupLayoutImpl;
class PipelineLayoutImpl;
class BindGroupImpl;
class RenderPipelineImpl;
class CommandBufferImpl;
class EncoderImpl;
class InstanceImpl;
class AdapterImpl;
class QuerySetImpl;
class ComputePipelineImpl;

using Buffer = std::shared_ptr<BufferImpl>;
using Texture = std::shared_ptr<TextureImpl>;
using Sampler = std::shared_ptr<SamplerImpl>;
using ShaderModule = std::shared_ptr<ShaderModuleImpl>;
using BindGroupLayout = std::shared_ptr<BindGroupLayoutImpl>;
using PipelineLayout = std::shared_ptr<PipelineLayoutImpl>;
using BindGroup = std::shared_ptr<BindGroupImpl>;
using RenderPipeline = std::shared_ptr<RenderPipelineImpl>;
using QuerySet = std::shared_ptr<QuerySetImpl>;
using ComputePipeline = std::shared_ptr<ComputePipelineImpl>;

using SubmissionIndex = std::uint64_t;

struct BufferDescriptor {
    std::string label;
    std::uint64_t size = 0;
    std::uint32_t usage = 0;
    bool mapped_at_creation = false;
};
// The levels of a full mip chain down to 1 x 1, and a level's size.
inline std::uint32_t full_mip_chain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    for (std::uint32_t side = width > height ? width : height; side > 1; side >>= 1) ++levels;
    return levels;
}
inline Extent3d mip_level_size(Extent3d size, std::uint32_t level) {
    const auto at = [level](std::uint32_t side) { return level >= 32 || (side >> level) == 0 ? 1u : side >> level; };
    return {at(size.width), at(size.height), size.depth};
}

struct TextureDescriptor {
    std::string label;
    Extent3d size;  // depth: array layers, 1, or 6 for a square texture that is also viewed as a cube
    // Above 1 (single-sampled colour textures, not compressed): sampled views
    // see every level, attachments draw into level 0.
    std::uint32_t mip_level_count = 1;
    std::uint32_t sample_count = 1;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::uint32_t usage = 0;
};
enum class AddressMode : std::uint8_t { ClampToEdge, Repeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };
struct SamplerDescriptor {
    AddressMode address = AddressMode::ClampToEdge;  // u, and v and w unless given
    FilterMode filter = FilterMode::Nearest;
    std::optional<AddressMode> address_v{}, address_w{};
    FilterMode mipmap = FilterMode::Nearest;
    float lod_max = 0.25f;
    std::uint32_t max_anisotropy = 1;  // above 1: anisotropic where the device offers it
};

enum ShaderStage : std::uint32_t { StageVertex = 1, StageFragment = 2, StageCompute = 4 };
// InputAttachment (FeatureFramebufferFetch, fragment stage only): the colour
// attachment of the fetch pass the group is bound in, read at the fragment's own
// pixel (GLSL subpassInput, input_attachment_index 0).
// StorageTexture: an RGBA8 unorm texture made with TextureStorage, written (only)
// by compute shaders at whole texels. StorageBuffer: a buffer made with
// BufferStorage, read (only) by shaders.
enum class BindingType : std::uint8_t {
    UniformBuffer,
    SampledTexture,
    Sampler,
    InputAttachment,
    StorageTexture,
    StorageBuffer
};
struct BindGroupLayoutEntry {
    std::uint32_t binding = 0;
    std::uint32_t visibility = 0;
    BindingType type = BindingType::UniformBuffer;
    bool has_dynamic_offset = false;
    std::uint64_t min_binding_size = 0;
    bool multisampled = false;  // sampled textures: a multisampled one, read by sample
};
struct BindGroupEntry {
    std::uint32_t binding = 0;
    Buffer buffer{};  // uniform and storage buffers
    std::uint64_t offset = 0;
    std::uint64_t size = 0;  // 0: the rest of the buffer
    Texture texture{};       // sampled and storage textures (the whole texture)
    Sampler sampler{};
    bool cube = false;  // sampled textures: the six layers viewed as a cube
};

enum class VertexFormat : std::uint8_t { Float32x2, Float32x3, Float32x4, Unorm8x4, Uint32, Float16x2, Float32 };
struct VertexAttribute {
    VertexFormat format = VertexFormat::Float32x2;
    std::uint64_t offset = 0;
    std::uint32_t location = 0;
};
struct VertexBufferLayout {
    std::uint64_t array_stride = 0;
    std::vector<VertexAttribute> attributes;
};
// Colour, then alpha (source factor, destination factor, operation):
// Replace          One, Zero, Add                  | One, Zero, Add
// PremultipliedAlpha One, OneMinusSrcAlpha, Add    | the same
// KeepDestination  Zero, One, Add                  | the same
// Add              One, One, Add                   | One, OneMinusSrcAlpha, Add
// Subtract         One, One, ReverseSubtract       | One, OneMinusSrcAlpha, Add
// Screen           One, OneMinusSrc, Add           | One, OneMinusSrcAlpha, Add
// Multiply         Dst, OneMinusSrcAlpha, Add      | One, OneMinusSrcAlpha, Add
// Beyond the standard (FeatureAdvancedBlend): the advanced blend equations of
// the same names on premultiplied colours, source and destination uncorrelated.
enum class BlendMode : std::uint8_t {
    Replace,
    PremultipliedAlpha,
    KeepDestination,
    Add,
    Subtract,
    Screen,
    Multiply,
    AdvancedMultiply,
    AdvancedLighten,
    AdvancedDarken,
    AdvancedDifference,
    AdvancedOverlay,
    AdvancedHardLight,
};
constexpr bool is_advanced(BlendMode mode) { return mode >= BlendMode::AdvancedMultiply; }
enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    Src,
    OneMinusSrc,
    SrcAlpha,
    OneMinusSrcAlpha,
    Dst,
    OneMinusDst,
    DstAlpha,
    OneMinusDstAlpha,
};
// Source and destination factors of colour and alpha, both added.
struct BlendFactors {
    BlendFactor colour_src = BlendFactor::One, colour_dst = BlendFactor::Zero;
    BlendFactor alpha_src = BlendFactor::One, alpha_dst = BlendFactor::Zero;
    bool operator==(const BlendFactors&) const = default;
};
enum class Topology : std::uint8_t { TriangleList, LineList, LineStrip };
// Faces culled; front faces wind clockwise in clip space (y up).
enum class CullMode : std::uint8_t { None, Front, Back };
enum class CompareFunction : std::uint8_t { Always, Equal, Never, Less, LessEqual, Greater, GreaterEqual, NotEqual };
enum class StencilOperation : std::uint8_t {
    Keep,
    IncrementClamp,
    DecrementClamp,
    Zero,
    Replace,
    Invert,
    IncrementWrap,
    DecrementWrap,
};
// One face's stencil test and its operations on failing the stencil test,
// failing the depth test, and passing both.
struct StencilFace {
    CompareFunction compare = CompareFunction::Always;
    StencilOperation fail = StencilOperation::Keep, depth_fail = StencilOperation::Keep, pass = StencilOperation::Keep;
};
// The same on both faces; depth is tested only when `depth` is given. The
// attachment's format is Depth24PlusStencil8.
struct StencilState {
    CompareFunction compare = CompareFunction::Always;
    StencilOperation pass = StencilOperation::Keep;
    // Present: each face's own test and operations and the masks, in place of
    // `compare` and `pass`.
    struct Faces {
        StencilFace front, back;
        std::uint32_t read_mask = 0xFFFFFFFF, write_mask = 0xFFFFFFFF;
    };
    std::optional<Faces> faces;
    // Present: depth is tested with `compare` and written when `write`.
    struct Depth {
        CompareFunction compare = CompareFunction::Less;
        bool write = true;
    };
    std::optional<Depth> depth;
};
struct RenderPipelineDescriptor {
    std::string label;
    PipelineLayout layout;
    ShaderModule vertex;
    ShaderModule fragment;
    std::vector<VertexBufferLayout> buffers;
    Topology topology = Topology::TriangleList;
    CullMode cull = CullMode::None;
    TextureFormat color_format = TextureFormat::Rgba8Unorm;
    BlendMode blend = BlendMode::Replace;
    std::optional<BlendFactors> blend_factors;  // given: these instead of `blend`
    std::uint32_t sample_count = 1;
    bool write_color = true;
    std::uint32_t write_mask = 0xF;  // with write_color: red 1, green 2, blue 4, alpha 8
    // Present: the pipeline draws into passes with a stencil attachment.
    std::optional<StencilState> stencil;
    // Overridable 32-bit constants of both stages, by constant id.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> constants;
    // Beyond the standard (FeatureFramebufferFetch): the fragment stage reads the
    // colour attachment; such a pipeline draws only in fetch passes.
    bool fetch = false;
};

// A compute pipeline: one compute shader with entry point "main".
struct ComputePipelineDescriptor {
    std::string label;
    PipelineLayout layout;
    ShaderModule module;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> constants;
};

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
};
enum class LoadOp : std::uint8_t { Clear, Load };
struct ColorAttachment {
    Texture view;
    Texture resolve_target;
    LoadOp load = LoadOp::Clear;
    Color clear;
    bool store = true;
    std::uint32_t layer = 0, resolve_layer = 0;  // of a texture with several layers
};
struct DepthStencilAttachment {
    Texture view;  // Depth24PlusStencil8, the colour attachments' size and sample count
    LoadOp stencil_load = LoadOp::Clear;
    std::uint32_t stencil_clear = 0;
    bool store = true;
    // Present: depth is kept (loaded or cleared, and stored with the stencil).
    std::optional<LoadOp> depth_load;
    float depth_clear = 1.0f;
};
// Timestamp queries (FeatureTimestampQuery); a query not written in an
// encoder resolves to 0.
struct QuerySetDescriptor {
    std::string label;
    std::uint32_t count = 0;
};
struct RenderPassTimestampWrites {
    QuerySet query_set;
    std::optional<std::uint32_t> beginning_of_pass_write_index, end_of_pass_write_index;
};
struct RenderPassDescriptor {
    std::string label;
    std::vector<ColorAttachment> color_attachments;
    std::optional<DepthStencilAttachment> depth_stencil = std::nullopt;
    std::optional<RenderPassTimestampWrites> timestamp_writes = std::nullopt;
    // Beyond the standard (FeatureFramebufferFetch): its one colour attachment,
    // made with TextureInputAttachment, may be read by the fragments drawn into
    // it, each read ordered after the writes of the fragments drawn before. Any
    // pipeline may draw in it.
    bool fetch = false;
};

struct TexelCopyTexture {
    Texture texture;
    std::uint32_t mip_level = 0;
    Origin3d origin;
};
struct TexelCopyBufferLayout {
    std::uint64_t offset = 0;
    std::optional<std::uint32_t> bytes_per_row;
    std::optional<std::uint32_t> rows_per_image;
};
struct TexelCopyBuffer {
    Buffer buffer;
    TexelCopyBufferLayout layout;
};

enum class MapMode : std::uint8_t { Read, Write };
enum class MapResult : std::uint8_t { Success, ValidationError, Aborted, Lost };
using MapCallback = std::function<void(MapResult)>;

// A finished command encoder, consumed by a submission.
class CommandBuffer {
public:
    CommandBuffer() = default;
    explicit CommandBuffer(std::shared_ptr<CommandBufferImpl> impl) : impl_(std::move(impl)) {}
    const std::shared_ptr<CommandBufferImpl>& impl() const { return impl_; }
    explicit operator bool() const { return impl_ != nullptr; }

private:
    std::shared_ptr<CommandBufferImpl> impl_;
};

class CommandEncoder;

// Recorded between begin_render_pass and end(); checked as recorded, carried to
// the driver at end() behind the barriers the pass needs.
class RenderPass {
public:
    void set_pipeline(const RenderPipeline& pipeline);
    void set_bind_group(std::uint32_t index, const BindGroup& group,
                        std::span<const std::uint32_t> dynamic_offsets = {});
    void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0, std::uint64_t size = 0);
    void set_index_buffer(const Buffer& buffer, std::uint64_t offset = 0, std::uint64_t size = 0);  // u32 indices
    void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
    // Whole pixels within the attachments; depth 0 to 1.
    void set_viewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
    void set_stencil_reference(std::uint32_t reference);
    // Beyond the standard (FeatureTimestampInPasses): a timestamp between two draws.
    void write_timestamp(const QuerySet& query_set, std::uint32_t index);
    void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
              std::uint32_t first_instance = 0);
    void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1, std::uint32_t first_index = 0,
                      std::int32_t base_vertex = 0, std::uint32_t first_instance = 0);
    void end();

private:
    friend class CommandEncoder;
    explicit RenderPass(EncoderImpl* encoder) : encoder_(encoder) {}
    EncoderImpl* encoder_;
};

// Recorded between begin_compute_pass and end(). Each dispatch is its own
// usage scope: it sees what the dispatches and passes before it wrote.
class ComputePass {
public:
    void set_pipeline(const ComputePipeline& pipeline);
    void set_bind_group(std::uint32_t index, const BindGroup& group);
    // Each count at most maxComputeWorkgroupsPerDimension; a count of 0 does nothing.
    void dispatch_workgroups(std::uint32_t x, std::uint32_t y = 1, std::uint32_t z = 1);
    void end();

private:
    friend class CommandEncoder;
    explicit ComputePass(EncoderImpl* encoder) : encoder_(encoder) {}
    EncoderImpl* encoder_;
};

class CommandEncoder {
public:
    CommandEncoder();
    explicit CommandEncoder(std::unique_ptr<EncoderImpl> impl);
    CommandEncoder(CommandEncoder&&) noexcept;
    CommandEncoder& operator=(CommandEncoder&&) noexcept;
    ~CommandEncoder();
    explicit operator bool() const { return impl_ != nullptr; }

    RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);
    ComputePass begin_compute_pass();
    void copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                               std::uint64_t destination_offset, std::uint64_t size);
    void copy_buffer_to_texture(const TexelCopyBuffer& source, const TexelCopyTexture& destination, Extent3d size);
    void copy_texture_to_buffer(const TexelCopyTexture& source, const TexelCopyBuffer& destination, Extent3d size);
    void copy_texture_to_texture(const TexelCopyTexture& source, const TexelCopyTexture& destination, Extent3d size);
    // Eight bytes per query, the GPU's ticks (Queue::timestamp_period ns each);
    // the destination is made for QUERY_RESOLVE and the offset a multiple of 256.
    void resolve_query_set(const QuerySet& query_set, std::uint32_t first, std::uint32_t count,
                           const Buffer& destination, std::uint64_t destination_offset);
    // Beyond the standard (FeatureTextureRegionResolve): the average of each
    // pixel's samples of a region of a multisampled texture, written into a
    // single-sampled texture of the same format, outside passes.
    void resolve_texture(const TexelCopyTexture& source, const TexelCopyTexture& destination, Extent3d size);
    // Beyond the standard (FeatureTimestampInEncoders): a timestamp between commands.
    void write_timestamp(const QuerySet& query_set, std::uint32_t index);
    // Beyond the standard: actions carried out once the finished buffer is submitted.
    void map_buffer_on_submit(const Buffer& buffer, MapMode mode, MapCallback callback);
    void on_submitted_work_done(std::function<void()> callback);
    // A buffer with the validation error of the first refused command, if any,
    // raised in the scope current now.
    CommandBuffer finish();

private:
    std::unique_ptr<EncoderImpl> impl_;
};

enum class PollStatus : std::uint8_t { Complete, QueueEmpty, TimedOut, Lost };
// Driver calls whose results a test may replace.
enum class DriverCall : std::uint8_t { QueueSubmit, WaitSemaphores };

struct AllocatorReport {
    std::uint64_t reserved = 0;   // bytes of device memory held in blocks and dedicated allocations
    std::uint64_t allocated = 0;  // bytes handed out of them
    std::uint32_t blocks = 0;
};

// What emptying a device's idle pools let go of.
struct IdleReleased {
    std::uint64_t upload_bytes = 0;  // staging chunks of the queue's writes
    std::uint32_t command_lists = 0;
    std::uint32_t command_encoders = 0;
};

struct DeviceDescriptor {
    Features required_features = 0;
    Limits required_limits;
    MemoryHints memory_hints;
    std::vector<std::uint8_t> pipeline_cache_data;
};

class Queue;

class Device {
public:
    Device() = default;
    Device(std::shared_ptr<DeviceImpl> impl, std::shared_ptr<void> owner)
        : impl_(std::move(impl)), owner_(std::move(owner)) {}
    const std::shared_ptr<DeviceImpl>& impl() const { return impl_; }
    explicit operator bool() const { return impl_ != nullptr; }

    const Limits& limits() const;
    Features features() const;
    const AdapterInfo& adapter_info() const;
    const MemoryHints& memory_hints() const;

    Buffer create_buffer(const BufferDescriptor& descriptor) const;
    Texture create_texture(const TextureDescriptor& descriptor) const;
    Sampler create_sampler(const SamplerDescriptor& descriptor) const;
    ShaderModule create_shader_module(std::span<const std::uint32_t> spirv) const;
    BindGroupLayout create_bind_group_layout(std::span<const BindGroupLayoutEntry> entries) const;
    PipelineLayout create_pipeline_layout(std::span<const BindGroupLayout> layouts) const;
    BindGroup create_bind_group(const BindGroupLayout& layout, std::span<const BindGroupEntry> entries) const;
    RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
    ComputePipeline create_compute_pipeline(const ComputePipelineDescriptor& descriptor) const;
    QuerySet create_query_set(const QuerySetDescriptor& descriptor) const;
    CommandEncoder create_command_encoder(std::string_view label = {}) const;

    void push_error_scope(ErrorFilter filter) const;
    // The first error caught by the innermost scope (errors are raised as calls are
    // made, so the answer is ready at once). Popping with no scope is itself an error.
    std::expected<std::optional<GpuError>, GpuError> pop_error_scope() const;
    void on_uncaptured_error(std::function<void(const GpuError&)> handler) const;
    void on_device_lost(std::function<void(std::string_view)> handler) const;
    bool is_lost() const;
    // Render pipelines made on the device and not yet dropped.
    std::uint64_t live_pipelines() const;

    // Runs the callbacks of finished work. With `wait`, blocks until `index` (or
    // everything submitted) is done, at most `timeout_ns`.
    PollStatus poll(bool wait, std::optional<SubmissionIndex> index = std::nullopt,
                    std::uint64_t timeout_ns = UINT64_MAX) const;
    // The newest submission that, with every one before it, a poll has found
    // done (its callbacks run then); read without polling.
    SubmissionIndex collected_index() const;
    // Beyond the standard: `listener` hears the index of every submission the
    // queue makes (frames, one-pass draws, presents), on the submitting thread
    // under the queue's lock, so it must not call the device. A later one replaces it.
    void on_submitted(std::function<void(SubmissionIndex)> listener) const;

    AllocatorReport allocator_report() const;
    std::vector<std::uint8_t> pipeline_cache_data() const;
    // Empties the pools kept for the next submissions: idle staging chunks
    // (those the GPU still reads stay), recorded command lists and command
    // encoders' pools.
    IdleReleased release_idle() const;

    // Test hooks: the next `count` device memory allocations fail as if the GPU
    // were out of memory; the number of commands the layer has given the driver.
    void fail_next_allocations(std::uint32_t count) const;
    std::uint64_t issued_commands() const;
    // Test hook: the next call of `call` is made, and the driver's answer to it
    // replaced by `result` (a Vulkan result code, such as -4 for a lost device).
    void replace_next_result(DriverCall call, std::int32_t result) const;
    // Test hook: the device is lost with this message, as the driver would report it.
    void lose_for_test(std::string_view message) const;
    // Test hook: fetch passes begun from now on misbehave, their fragments
    // reading the attachment as it was when the pass began.
    void stale_fetch_for_test(bool on) const;

private:
    std::shared_ptr<DeviceImpl> impl_;
    std::shared_ptr<void> owner_;  // the last Device or Queue handle ends the device's work
};

class Queue {
public:
    Queue() = default;
    Queue(std::shared_ptr<DeviceImpl> impl, std::shared_ptr<void> owner)
        : impl_(std::move(impl)), owner_(std::move(owner)) {}
    explicit operator bool() const { return impl_ != nullptr; }

    SubmissionIndex submit(std::vector<CommandBuffer> buffers) const;
    void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const;
    void write_texture(const TexelCopyTexture& destination, std::span<const std::uint8_t> data,
                       const TexelCopyBufferLayout& layout, Extent3d size) const;
    // Beyond the standard: the same write, its rows put by `fill` straight
    // into the queue's staging (back to back, `row_bytes` each, under the
    // queue's lock), so that data converted on its way in is written once.
    using TextureRowsFill = std::function<void(std::span<std::uint8_t> rows, std::size_t row_bytes)>;
    void write_texture_with(const TexelCopyTexture& destination, Extent3d size, const TextureRowsFill& fill) const;
    // Beyond the standard: several regions of one texture level written from
    // one picture of rows of `bytes_per_row`, each from its first texel at
    // `offset` in `data`, in one copy (so one pair of barriers, however many).
    struct TextureRegion {
        Origin3d origin;
        Extent3d size;
        std::uint64_t offset = 0;
    };
    void write_texture_regions(const Texture& texture, std::uint32_t mip_level, std::span<const std::uint8_t> data,
                               std::uint32_t bytes_per_row, std::span<const TextureRegion> regions) const;
    void on_submitted_work_done(std::function<void()> callback) const;
    // Nanoseconds per timestamp tick.
    float timestamp_period() const;

private:
    std::shared_ptr<DeviceImpl> impl_;
    std::shared_ptr<void> owner_;
};

// Buffer and texture queries.
std::uint64_t buffer_size(const Buffer& buffer);
std::uint32_t buffer_usage(const Buffer& buffer);
void buffer_map_async(const Buffer& buffer, MapMode mode, std::uint64_t offset, std::uint64_t size,
                      MapCallback callback);
// The mapped bytes [offset, offset + size); empty when the range isn't mapped.
std::span<std::uint8_t> buffer_mapped_range(const Buffer& buffer, std::uint64_t offset, std::uint64_t size);
void buffer_unmap(const Buffer& buffer);
void buffer_destroy(const Buffer& buffer);
const TextureDescriptor& texture_descriptor(const Texture& texture);
std::uint64_t texture_id(const Texture& texture);

struct RequestAdapterOptions {
    PowerPreference power_preference = PowerPreference::None;
    bool force_fallback_adapter = false;
    const void* compatible_surface = nullptr;  // window surfaces arrive with the window
};

class Adapter {
public:
    Adapter() = default;
    explicit Adapter(std::shared_ptr<AdapterImpl> impl) : impl_(std::move(impl)) {}
    explicit operator bool() const { return impl_ != nullptr; }
    const std::shared_ptr<AdapterImpl>& impl() const { return impl_; }

    const AdapterInfo& info() const;
    Features features() const;
    const Limits& limits() const;
    DownlevelCapabilities downlevel() const;
    // Whether textures of the format may be storage textures on the adapter.
    bool storage_texture_format(TextureFormat format) const;
    // The multisample counts the adapter supports for attachments of a format
    // and the layer draws with (1 and 4), each count its own bit.
    std::uint32_t sample_counts(TextureFormat format) const;
    std::expected<std::pair<Device, Queue>, DeviceRequestError> request_device(
        const DeviceDescriptor& descriptor) const;

private:
    std::shared_ptr<AdapterImpl> impl_;
};

struct InstanceDescriptor {
    ApiSet backends = 0;
    InstanceFlags flags;
    BackendOptions options;
    // Window surfaces may be made on the instance (and its devices present to them).
    bool window_surfaces = false;
};

class Instance {
public:
    Instance() = default;
    explicit Instance(std::shared_ptr<InstanceImpl> impl) : impl_(std::move(impl)) {}
    explicit operator bool() const { return impl_ != nullptr; }
    const std::shared_ptr<InstanceImpl>& impl() const { return impl_; }

    // Never fails: without a usable API the instance simply finds no adapter.
    static Instance create(const InstanceDescriptor& descriptor);
    const InstanceDescriptor& descriptor() const;
    Adapter request_adapter(const RequestAdapterOptions& options) const;
    // Messages the driver's validation layer reported (validation instances).
    std::uint64_t validation_messages() const;

private:
    std::shared_ptr<InstanceImpl> impl_;
};

// Window surfaces (surface.cpp): a swap chain of textures presented to a
// window, on an instance made with `window_surfaces`.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync, Fifo, FifoRelaxed, Immediate, Mailbox };
std::string_view present_mode_name(PresentMode mode);  // "Fifo" and the like
enum class ColorSpace : std::uint8_t {
    Auto,
    Srgb,
    ExtendedSrgbLinear,
    DisplayP3,
    Bt2100Pq,
    Bt2100Hlg,
    ExtendedSrgb,
    ExtendedDisplayP3
};
std::string_view color_space_name(ColorSpace space);
// Sets of colour spaces, a bit each: Srgb 1, ExtendedSrgbLinear 2, DisplayP3 4,
// Bt2100Pq 8, Bt2100Hlg 16, ExtendedSrgb 32, ExtendedDisplayP3 64.
constexpr std::uint32_t color_space_bit(ColorSpace space) {
    return space == ColorSpace::Auto ? 0 : 1u << (static_cast<unsigned>(space) - 1);
}
enum class CompositeAlphaMode : std::uint8_t { Auto, Opaque, PreMultiplied, PostMultiplied, Inherit };
std::string_view alpha_mode_name(CompositeAlphaMode mode);

struct SurfaceCapabilities {
    std::vector<TextureFormat> formats;  // the formats the layer can name, in the driver's order
    std::vector<std::pair<TextureFormat, std::uint32_t>> format_color_spaces;  // each with its set
    std::vector<PresentMode> present_modes;
    std::vector<CompositeAlphaMode> alpha_modes;
    std::uint32_t usages = 0;  // texture usages the surface's textures may have
};
struct SurfaceConfiguration {
    std::uint32_t usage = TextureRenderAttachment;
    TextureFormat format = TextureFormat::Bgra8Unorm;
    ColorSpace color_space = ColorSpace::Auto;
    std::uint32_t width = 0, height = 0;
    PresentMode present_mode = PresentMode::Fifo;
    std::uint32_t desired_maximum_frame_latency = 2;
    CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
    std::vector<TextureFormat> view_formats;
};
enum class SurfaceStatus : std::uint8_t { Good, Suboptimal, Timeout, Occluded, Outdated, Lost, Invalid };
std::string_view surface_status_name(SurfaceStatus status);  // "Outdated" and the like
struct SurfaceTexture {
    Texture texture;  // none unless Good or Suboptimal
    SurfaceStatus status = SurfaceStatus::Invalid;
};
// An X11 window: its display (an Xlib Display*) and window id.
struct WindowHandle {
    void* xlib_display = nullptr;
    unsigned long xlib_window = 0;
};

class SurfaceImpl;
class Surface {
public:
    Surface() = default;
    explicit Surface(std::shared_ptr<SurfaceImpl> impl) : impl_(std::move(impl)) {}
    explicit operator bool() const { return impl_ != nullptr; }

    static std::expected<Surface, SurfaceError> create(const Instance& instance, const WindowHandle& window);
    SurfaceCapabilities capabilities(const Adapter& adapter) const;
    // Whether the adapter (of this surface's instance) can present to it.
    bool supported_by(const Adapter& adapter) const;
    // Errors are raised in the device's current error scope. A configuration
    // with another device than the last one first lets go of the last one's
    // swap chain, once its work is done.
    void configure(const Device& device, const SurfaceConfiguration& configuration) const;
    // The size of the configured swap chain's images (0 x 0 before one is made): the window's own
    // where the platform fixes it, whatever was asked.
    std::array<std::uint32_t, 2> size() const;
    // The next texture to draw into; present() shows it. On a software
    // adapter neither waits for the window system or an earlier present: the
    // texture is a picture of the surface's own, copied into the swap chain's
    // image and presented on the surface's present thread.
    SurfaceTexture get_current_texture() const;
    void present() const;
    // Pictures presented but never shown: a newer one came before the present
    // thread took them.
    std::uint64_t pictures_left_out() const;
    // Whether the present thread puts each picture into the window from the
    // memory it was drawn in, with no copy on the device's queue.
    bool puts_drawn_memory() const;
    // Returns once every picture presented so far reached the X server (or was
    // left out): for a reader of the window's pixels on another connection.
    void wait_presented() const;
    // A test hook: while held, the present thread stops before each picture's
    // present, as one waiting on a busy window system.
    void hold_presents_for_test(bool held) const;
    // For RequestAdapterOptions::compatible_surface: adapters that can present to it.
    const void* compatible() const { return impl_.get(); }

private:
    std::shared_ptr<SurfaceImpl> impl_;
};

}  // namespace pennon_webgpu
