// Instance, adapters and device creation on Vulkan.
#include "base/log.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pennon_webgpu {

namespace {

constexpr const char* kInstanceTarget = "pennon_webgpu";
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Vulkan may call this from any thread that is inside a Vulkan call, so it touches only the
// message counter and the log. The user pointer is the raw InstanceImpl given in Instance::create.
VKAPI_ATTR VkBool32 VKAPI_CALL on_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                          VkDebugUtilsMessageTypeFlagsEXT,
                                          const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    auto* instance = static_cast<InstanceImpl*>(user);
    if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        // Relaxed order is enough for a plain count that guards no other data.
        instance->messages.fetch_add(1, std::memory_order_relaxed);
        PENNON_WARN(kInstanceTarget, "Vulkan validation: {}", data->pMessage ? data->pMessage : "");
    }
    // False lets the Vulkan call that raised the message go on; true would abort it.
    return VK_FALSE;
}

// Whether the library `file` defines `symbol` itself (not through a library
// it depends on).
bool defines(void* handle, const char* symbol, const std::string& file) {
    // dlsym also searches the libraries that the handle depends on, so an address alone proves
    // nothing. dladdr names the object that really holds it, and that path must equal the file's
    // exactly.
    void* address = ::dlsym(handle, symbol);
    Dl_info where{};
    return address && ::dladdr(address, &where) != 0 && where.dli_fname != nullptr && file == where.dli_fname;
}

// The Vulkan drivers and layers the loader has loaded stay loaded for the
// rest of the process. The loader unloads them with the last instance; what a
// driver allocated once at start-up and keeps in its globals then looks leaked
// to the leak checker, which cannot even name the driver of an unloaded
// library, and each later instance would run the driver's start-up again.
void keep_vulkan_libraries_loaded() {
    // Named first and opened after: opening a library while the list of
    // loaded objects is walked could deadlock with another thread's loading.
    std::vector<std::string> loaded;
    ::dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* out) -> int {
            // The main program is listed with an empty name, and dlopen could not reopen it by
            // that, so it is left out.
            if (object->dlpi_name != nullptr && object->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(object->dlpi_name);
            // Zero continues the walk; any other value would end it at this object.
            return 0;
        },
        &loaded);
    for (const auto& file : loaded) {
        // RTLD_NOLOAD only finds what is still loaded. A library unloaded since the walk, or a
        // listed name that is no real file, gives null and is skipped instead of being loaded
        // afresh. The second open below adds RTLD_NODELETE, which stays in force after the handle
        // is closed.
        void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        // A driver exports its entry for the loader, a layer its negotiation with it.
        if (defines(handle, "vk_icdGetInstanceProcAddr", file) ||
            defines(handle, "vkNegotiateLoaderLayerInterfaceVersion", file)) {
            ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        ::dlclose(handle);
    }
}

// Asks twice, as Vulkan enumeration works: once for the count, then for that many entries. With no
// layers, or when the first call fails, the answer is false. The two extension checks below follow
// the same pattern.
bool has_layer(const char* name) {
    std::uint32_t count = 0;
    if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(), [&](auto& l) { return std::strcmp(l.layerName, name) == 0; });
}

bool has_instance_extension(const char* name) {
    std::uint32_t count = 0;
    if (vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

bool has_device_extension(VkPhysicalDevice physical, const char* name) {
    std::uint32_t count = 0;
    if (vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

DeviceType device_type(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceType::IntegratedGpu;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceType::DiscreteGpu;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceType::VirtualGpu;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceType::Cpu;
        default: return DeviceType::Other;
    }
}

// Turns a physical device into an adapter, or returns null if the layer cannot run on it: below
// Vulkan 1.3, without timeline semaphores, synchronization2 or dynamic rendering, or without a
// graphics queue family. The features gathered here are what request_device later checks a request
// against.
std::shared_ptr<AdapterImpl> describe(const std::shared_ptr<InstanceImpl>& instance, VkPhysicalDevice physical) {
    // The structures are declared last link first, because each one points at the one before it. A
    // single query then fills the general, driver and maintenance4 properties together.
    VkPhysicalDeviceMaintenance4Properties maintenance4{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_PROPERTIES};
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES, &maintenance4};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &driver};
    vkGetPhysicalDeviceProperties2(physical, &properties);
    // Checked before the feature query below, whose 1.3 structure an older driver would not know.
    if (properties.properties.apiVersion < VK_API_VERSION_1_3) return nullptr;

    // The feature structure may only be chained when the device offers its extension. Otherwise it
    // stays zeroed, and the framebuffer fetch test further down simply finds the feature off.
    const bool order_extension =
        has_device_extension(physical, VK_EXT_RASTERIZATION_ORDER_ATTACHMENT_ACCESS_EXTENSION_NAME);
    VkPhysicalDeviceRasterizationOrderAttachmentAccessFeaturesEXT order{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RASTERIZATION_ORDER_ATTACHMENT_ACCESS_FEATURES_EXT};
    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES,
                                         order_extension ? &order : nullptr};
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &f13};
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &f12};
    vkGetPhysicalDeviceFeatures2(physical, &features);
    if (!f12.timelineSemaphore || !f13.synchronization2 || !f13.dynamicRendering) return nullptr;

    std::uint32_t family_count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, nullptr);
    std::vector<VkQueueFamilyProperties> families(family_count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, families.data());
    // The first family with graphics wins. Graphics families also take transfer commands, so one
    // queue can serve drawing and copies.
    auto family = std::find_if(families.begin(), families.end(),
                               [](auto& f) { return (f.queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0; });
    if (family == families.end()) return nullptr;

    auto adapter = std::make_shared<AdapterImpl>();
    adapter->instance = instance;
    adapter->physical = physical;
    // The position in the list is the family index that Vulkan expects at queue creation.
    adapter->queue_family = static_cast<std::uint32_t>(family - families.begin());
    const auto& p = properties.properties;
    adapter->info.name = p.deviceName;
    adapter->info.vendor = p.vendorID;
    adapter->info.device = p.deviceID;
    adapter->info.device_type = device_type(p.deviceType);
    adapter->info.driver = driver.driverName;
    adapter->info.driver_info = driver.driverInfo;
    adapter->info.backend = Api::Vulkan;

    const auto& l = p.limits;
    Limits& out = adapter->limits;
    out.max_texture_dimension_1d = l.maxImageDimension1D;
    out.max_texture_dimension_2d = l.maxImageDimension2D;
    out.max_texture_dimension_3d = l.maxImageDimension3D;
    out.max_texture_array_layers = l.maxImageArrayLayers;
    // Several limits are cut to a fixed ceiling even when the driver allows more: a device with 32
    // descriptor sets is still offered with 8 bind groups.
    out.max_bind_groups = std::min(l.maxBoundDescriptorSets, 8u);
    out.max_vertex_buffers = std::min(l.maxVertexInputBindings, 16u);
    // With the two ceilings above, the sum is at most 8 + 16 = 24, so the 30 takes effect only if
    // one of them is raised.
    out.max_bind_groups_plus_vertex_buffers = std::min(out.max_bind_groups + out.max_vertex_buffers, 30u);
    out.max_bindings_per_bind_group = 1000;
    out.max_dynamic_uniform_buffers_per_pipeline_layout = l.maxDescriptorSetUniformBuffersDynamic;
    out.max_dynamic_storage_buffers_per_pipeline_layout = l.maxDescriptorSetStorageBuffersDynamic;
    out.max_sampled_textures_per_shader_stage = l.maxPerStageDescriptorSampledImages;
    out.max_samplers_per_shader_stage = l.maxPerStageDescriptorSamplers;
    out.max_storage_buffers_per_shader_stage = l.maxPerStageDescriptorStorageBuffers;
    out.max_storage_textures_per_shader_stage = l.maxPerStageDescriptorStorageImages;
    out.max_uniform_buffers_per_shader_stage = l.maxPerStageDescriptorUniformBuffers;
    out.max_uniform_buffer_binding_size = l.maxUniformBufferRange;
    out.max_storage_buffer_binding_size = l.maxStorageBufferRange;
    // A driver that reports zero gets 1 << 31 bytes, which is 2 GiB, so that the limit does not
    // refuse every buffer.
    out.max_buffer_size = maintenance4.maxBufferSize ? maintenance4.maxBufferSize : (1ull << 31);
    out.max_vertex_attributes = std::min(l.maxVertexInputAttributes, 32u);
    out.max_vertex_buffer_array_stride = l.maxVertexInputBindingStride;
    // Vulkan counts single components and this limit counts four-component variables: 128
    // components give 32 variables.
    out.max_inter_stage_shader_variables = l.maxVertexOutputComponents / 4;
    out.min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(l.minUniformBufferOffsetAlignment);
    out.min_storage_buffer_offset_alignment = static_cast<std::uint32_t>(l.minStorageBufferOffsetAlignment);
    out.max_color_attachments = std::min(l.maxColorAttachments, 8u);
    // Sixteen bytes for each attachment, so the full 8 attachments give 128.
    out.max_color_attachment_bytes_per_sample = out.max_color_attachments * 16;
    out.max_compute_workgroup_storage_size = l.maxComputeSharedMemorySize;
    out.max_compute_invocations_per_workgroup = l.maxComputeWorkGroupInvocations;
    out.max_compute_workgroup_size_x = l.maxComputeWorkGroupSize[0];
    out.max_compute_workgroup_size_y = l.maxComputeWorkGroupSize[1];
    out.max_compute_workgroup_size_z = l.maxComputeWorkGroupSize[2];
    // One number has to hold for all three axes, so the smallest is taken: counts of 65535, 65535
    // and 1024 give 1024.
    out.max_compute_workgroups_per_dimension =
        std::min({l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1], l.maxComputeWorkGroupCount[2]});
    out.max_non_sampler_bindings = 1000000;
    out.max_buffers_per_shader_stage = l.maxPerStageDescriptorUniformBuffers + l.maxPerStageDescriptorStorageBuffers;

    // Region resolves are core Vulkan (vkCmdResolveImage2).
    Features f = FeaturePipelineCache | FeatureAdapterFormatFeatures | FeatureTextureRegionResolve;
    // Vulkan sets this when all graphics and compute queues can write timestamps, so the chosen
    // family need not be checked by itself.
    if (l.timestampComputeAndGraphics)
        f |= FeatureTimestampQuery | FeatureTimestampInEncoders | FeatureTimestampInPasses;
    if (features.features.textureCompressionBC) f |= FeatureTextureCompressionBc;
    // Anisotropic sampling is core Vulkan, taken whenever offered (WebGPU
    // samplers always accept it and clamp).
    if (features.features.samplerAnisotropy)
        adapter->max_anisotropy = std::max(1.0f, properties.properties.limits.maxSamplerAnisotropy);
    // Fetch passes read the attachment in rasterization order; multisampled ones
    // read each sample, which shades per sample.
    if (order.rasterizationOrderColorAttachmentAccess && features.features.sampleRateShading)
        f |= FeatureFramebufferFetch;
    if (has_device_extension(physical, VK_EXT_BLEND_OPERATION_ADVANCED_EXTENSION_NAME)) f |= FeatureAdvancedBlend;
    VkFormatProperties r32{};
    vkGetPhysicalDeviceFormatProperties(physical, VK_FORMAT_R32_SFLOAT, &r32);
    // Linear filtering of 32-bit floats is optional in Vulkan, so the single-channel format is
    // asked and stands for the feature.
    if (r32.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) f |= FeatureFloat32Filterable;
    adapter->features = f;
    adapter->downlevel.compute_shaders = true;
    adapter->downlevel.base_vertex = true;
    return adapter;
}

// Lower ranks are better. The preference only swaps the first two places: LowPower puts integrated
// at 0 and discrete at 1, any other preference the reverse. Virtual, other and CPU devices keep 2,
// 3 and 4, so a CPU device is chosen only when nothing else qualifies.
int preference_rank(DeviceType type, PowerPreference preference) {
    switch (type) {
        case DeviceType::DiscreteGpu: return preference == PowerPreference::LowPower ? 1 : 0;
        case DeviceType::IntegratedGpu: return preference == PowerPreference::LowPower ? 0 : 1;
        case DeviceType::VirtualGpu: return 2;
        case DeviceType::Cpu: return 4;
        default: return 3;
    }
}

// Requested limits may not be better than the adapter's: larger, or for the
// alignments smaller.
std::optional<DeviceRequestError> limits_refused(const Limits& want, const Limits& have) {
// Each use returns from limits_refused at the first limit that is too high, with the field's name
// as text and both values. Asking for 16 bind groups where 8 are offered gives "max_bind_groups",
// 16 and 8; asking for exactly 8 passes.
#define PENNON_MAX_LIMIT(field)  \
    if (want.field > have.field) \
        return DeviceRequestError{DeviceRequestError::Step::Limits, #field, want.field, have.field};
// Alignments work the other way, since a smaller one is the stronger demand: with 64 offered,
// asking for 256 passes and asking for 16 is refused.
#define PENNON_MIN_LIMIT(field)  \
    if (want.field < have.field) \
        return DeviceRequestError{DeviceRequestError::Step::Limits, #field, want.field, have.field};
    // A limit added to Limits needs a line here, or a request for it goes unchecked. describe()
    // does not set some of these, such as max_immediate_size, and for them the adapter's side is
    // whatever Limits starts with.
    PENNON_MAX_LIMIT(max_texture_dimension_1d)
    PENNON_MAX_LIMIT(max_texture_dimension_2d)
    PENNON_MAX_LIMIT(max_texture_dimension_3d)
    PENNON_MAX_LIMIT(max_texture_array_layers)
    PENNON_MAX_LIMIT(max_bind_groups)
    PENNON_MAX_LIMIT(max_bind_groups_plus_vertex_buffers)
    PENNON_MAX_LIMIT(max_bindings_per_bind_group)
    PENNON_MAX_LIMIT(max_dynamic_uniform_buffers_per_pipeline_layout)
    PENNON_MAX_LIMIT(max_dynamic_storage_buffers_per_pipeline_layout)
    PENNON_MAX_LIMIT(max_sampled_textures_per_shader_stage)
    PENNON_MAX_LIMIT(max_samplers_per_shader_stage)
    PENNON_MAX_LIMIT(max_storage_buffers_per_shader_stage)
    PENNON_MAX_LIMIT(max_storage_textures_per_shader_stage)
    PENNON_MAX_LIMIT(max_uniform_buffers_per_shader_stage)
    PENNON_MAX_LIMIT(max_uniform_buffer_binding_size)
    PENNON_MAX_LIMIT(max_storage_buffer_binding_size)
    PENNON_MAX_LIMIT(max_vertex_buffers)
    PENNON_MAX_LIMIT(max_buffer_size)
    PENNON_MAX_LIMIT(max_vertex_attributes)
    PENNON_MAX_LIMIT(max_vertex_buffer_array_stride)
    PENNON_MAX_LIMIT(max_inter_stage_shader_variables)
    PENNON_MIN_LIMIT(min_uniform_buffer_offset_alignment)
    PENNON_MIN_LIMIT(min_storage_buffer_offset_alignment)
    PENNON_MAX_LIMIT(max_color_attachments)
    PENNON_MAX_LIMIT(max_color_attachment_bytes_per_sample)
    PENNON_MAX_LIMIT(max_compute_workgroup_storage_size)
    PENNON_MAX_LIMIT(max_compute_invocations_per_workgroup)
    PENNON_MAX_LIMIT(max_compute_workgroup_size_x)
    PENNON_MAX_LIMIT(max_compute_workgroup_size_y)
    PENNON_MAX_LIMIT(max_compute_workgroup_size_z)
    PENNON_MAX_LIMIT(max_compute_workgroups_per_dimension)
    PENNON_MAX_LIMIT(max_non_sampler_bindings)
    PENNON_MAX_LIMIT(max_buffers_per_shader_stage)
    PENNON_MAX_LIMIT(max_binding_array_elements)
    PENNON_MAX_LIMIT(max_immediate_size)
    PENNON_MAX_LIMIT(max_task_mesh_limits)
    PENNON_MAX_LIMIT(max_acceleration_structures)
    PENNON_MAX_LIMIT(max_multiview_views)
#undef PENNON_MAX_LIMIT
#undef PENNON_MIN_LIMIT
    return std::nullopt;
}

}  // namespace

std::string_view api_name(Api api) {
    switch (api) {
        case Api::Noop: return "Noop";
        case Api::Vulkan: return "Vulkan";
        case Api::Metal: return "Metal";
        case Api::Dx12: return "Dx12";
        case Api::Gl: return "Gl";
        case Api::BrowserWebGpu: return "BrowserWebGpu";
    }
    // Reached only for a value outside the enumeration.
    return "Noop";
}

// The messenger belongs to the instance and must go first. Its destroy function comes from an
// extension, so it has to be looked up through the instance while that still exists. Either handle
// may be null, when creation failed or was not asked for.
InstanceImpl::~InstanceImpl() {
    if (messenger) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(instance, messenger, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
}

// Always returns an Instance with an implementation behind it. If Vulkan was not among the
// backends or no VkInstance could be made, its handle stays null and request_adapter answers with
// an empty Adapter, so callers need only check there.
Instance Instance::create(const InstanceDescriptor& descriptor) {
    auto impl = std::make_shared<InstanceImpl>();
    impl->desc = descriptor;
    if (!(descriptor.backends & api_bit(Api::Vulkan))) return Instance(impl);

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "Pennon";
    app.apiVersion = VK_API_VERSION_1_3;
    std::vector<const char*> layers, extensions;
    // Asking for a layer that is not installed would make instance creation fail, so without it
    // the flags are passed over and the instance is made without validation.
    bool validation = (descriptor.flags.validation || descriptor.flags.debug) && has_layer(kValidationLayer);
    if (validation) {
        layers.push_back(kValidationLayer);
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        extensions.push_back(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
    }
    // Both surface extensions are needed together. The flag is read again in request_device, where
    // swapchains depend on it.
    if (descriptor.window_surfaces && has_instance_extension(VK_KHR_SURFACE_EXTENSION_NAME) &&
        has_instance_extension("VK_KHR_xlib_surface")) {
        extensions.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
        extensions.push_back("VK_KHR_xlib_surface");
        impl->xlib_surfaces = true;
    }
    // This list reaches Vulkan only through the chain set up when validation is on. The
    // gpu_based_validation flag alone therefore has no effect; it needs validation or debug beside
    // it.
    std::vector<VkValidationFeatureEnableEXT> enables;
    if (descriptor.flags.validation) enables.push_back(VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT);
    if (descriptor.flags.gpu_based_validation) enables.push_back(VK_VALIDATION_FEATURE_ENABLE_GPU_ASSISTED_EXT);
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    features.enabledValidationFeatureCount = static_cast<std::uint32_t>(enables.size());
    features.pEnabledValidationFeatures = enables.data();
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger.pfnUserCallback = on_message;
    // A raw pointer is enough, because InstanceImpl owns the messenger and destroys it before
    // itself.
    messenger.pUserData = impl.get();
    if (validation) {
        // A messenger chained to the create info also reports on vkCreateInstance and
        // vkDestroyInstance themselves, which the separate messenger made below cannot cover.
        features.pNext = &messenger;
    }
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pNext = validation ? &features : nullptr;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    if (vkCreateInstance(&info, nullptr, &impl->instance) != VK_SUCCESS) {
        PENNON_DEBUG(kInstanceTarget, "No Vulkan instance: no driver answered");
        // A failed call leaves the handle undefined. Null is what the destructor and
        // request_adapter test for.
        impl->instance = VK_NULL_HANDLE;
        return Instance(impl);
    }
    // Has to follow vkCreateInstance, which makes the loader load the drivers and layers; before
    // that there would be nothing to find.
    keep_vulkan_libraries_loaded();
    if (validation) {
        // An extension function is not exported for direct linking, so it is fetched by name. If
        // it is not found, the instance simply works without a lasting messenger.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(impl->instance, "vkCreateDebugUtilsMessengerEXT"));
        if (create) create(impl->instance, &messenger, nullptr, &impl->messenger);
    }
    return Instance(impl);
}

const InstanceDescriptor& Instance::descriptor() const { return impl_->desc; }
std::uint64_t Instance::validation_messages() const { return impl_->messages.load(); }

// Looks at every physical device and keeps the best-ranked one that passes the caller's filters.
// An empty Adapter means that Vulkan is absent or that no device was suitable.
Adapter Instance::request_adapter(const RequestAdapterOptions& options) const {
    if (!impl_ || !impl_->instance) return Adapter();
    std::uint32_t count = 0;
    if (vkEnumeratePhysicalDevices(impl_->instance, &count, nullptr) != VK_SUCCESS || count == 0) return Adapter();
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(impl_->instance, &count, physicals.data());
    std::shared_ptr<AdapterImpl> best;
    int best_rank = 0;
    for (auto physical : physicals) {
        auto adapter = describe(impl_, physical);
        if (!adapter) continue;
        if (options.force_fallback_adapter && adapter->info.device_type != DeviceType::Cpu) continue;
        if (options.compatible_surface && !can_present(*adapter, options.compatible_surface)) continue;
        int rank = preference_rank(adapter->info.device_type, options.power_preference);
        // The strict comparison keeps the earlier device on a tie. With LowPower and a list of
        // discrete, integrated, integrated, the ranks are 1, 0, 0 and the first integrated one is
        // chosen.
        if (!best || rank < best_rank) {
            best = adapter;
            best_rank = rank;
        }
    }
    return Adapter(best);
}

// These accessors dereference the implementation without a test, so they must not be called on an
// empty Adapter.
const AdapterInfo& Adapter::info() const { return impl_->info; }
Features Adapter::features() const { return impl_->features; }
const Limits& Adapter::limits() const { return impl_->limits; }
DownlevelCapabilities Adapter::downlevel() const { return impl_->downlevel; }

// Returns a bit set whose bits are the counts: 5 means 1 and 4 samples, 1 means single-sampled
// only. A format that cannot be an attachment at all also gives 1.
std::uint32_t Adapter::sample_counts(TextureFormat format) const {
    VkImageFormatProperties properties{};
    const VkImageUsageFlags usage =
        is_depth(format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (vkGetPhysicalDeviceImageFormatProperties(impl_->physical, vk_format(format), VK_IMAGE_TYPE_2D,
                                                 VK_IMAGE_TILING_OPTIMAL, usage, 0, &properties) != VK_SUCCESS)
        return 1;
    // Vulkan's flags are the counts themselves (VK_SAMPLE_COUNT_4_BIT is 4). The
    // layer's textures and pipelines take 1 or 4 samples, so no other count is offered.
    return (properties.sampleCounts & (1 | 4)) | 1;
}

// Checks the request first, then creates the device, its timeline semaphore, pipeline cache and
// memory blocks in that order. The error names the step that failed, and for device creation it
// carries the Vulkan result as well.
std::expected<std::pair<Device, Queue>, DeviceRequestError> Adapter::request_device(
    const DeviceDescriptor& descriptor) const {
    if (auto refused = limits_refused(descriptor.required_limits, impl_->limits)) return std::unexpected(*refused);
    // Any bit set in the request but not in the adapter's features refuses the whole request.
    if (descriptor.required_features & ~impl_->features)
        return std::unexpected(DeviceRequestError{DeviceRequestError::Step::Features});

    // Vulkan reads the priority through a pointer, so it must live until vkCreateDevice returns,
    // as must the chained structures below.
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = impl_->queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    f13.synchronization2 = VK_TRUE;
    f13.dynamicRendering = VK_TRUE;
    // Required of every 1.3 device: translated Stage3D programs write
    // varyings their fragment program may not read.
    f13.maintenance4 = VK_TRUE;
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &f13};
    f12.timelineSemaphore = VK_TRUE;
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &f12};
    if (descriptor.required_features & FeatureTextureCompressionBc) features.features.textureCompressionBC = VK_TRUE;
    // Unlike the features around it, this one is not tied to a request: it is on whenever the
    // adapter offers it.
    if (impl_->max_anisotropy > 1) features.features.samplerAnisotropy = VK_TRUE;
    std::vector<const char*> extensions;
    VkPhysicalDeviceRasterizationOrderAttachmentAccessFeaturesEXT order{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RASTERIZATION_ORDER_ATTACHMENT_ACCESS_FEATURES_EXT};
    if (descriptor.required_features & FeatureFramebufferFetch) {
        extensions.push_back(VK_EXT_RASTERIZATION_ORDER_ATTACHMENT_ACCESS_EXTENSION_NAME);
        order.rasterizationOrderColorAttachmentAccess = VK_TRUE;
        // Chained only when requested, since the structure is valid only together with its
        // extension. Sample rate shading comes with it, because describe() offers fetch only where
        // both are present.
        f13.pNext = &order;
        features.features.sampleRateShading = VK_TRUE;
    }
    if (descriptor.required_features & FeatureAdvancedBlend)
        extensions.push_back(VK_EXT_BLEND_OPERATION_ADVANCED_EXTENSION_NAME);
    // The swapchain extension depends on the surface extension of the instance, so the device's
    // own support is not enough.
    const bool swapchains =
        impl_->instance->xlib_surfaces && has_device_extension(impl_->physical, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    if (swapchains) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    // The core features travel in the chain, and Vulkan then requires pEnabledFeatures to stay
    // null.
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features};
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;

    auto device = std::make_shared<DeviceImpl>();
    device->instance = impl_->instance;
    device->adapter = impl_;
    if (VkResult r = vkCreateDevice(impl_->physical, &info, nullptr, &device->device); r != VK_SUCCESS) {
        // The handle is undefined after a failure, so it is cleared before the half-built
        // DeviceImpl is dropped.
        device->device = VK_NULL_HANDLE;
        return std::unexpected(DeviceRequestError{.step = DeviceRequestError::Step::Device, .vulkan_result = r});
    }
    vkGetDeviceQueue(device->device, impl_->queue_family, 0, &device->queue);
    device->swapchains = swapchains;
    // The semaphore holds a growing counter instead of a signalled state. Its initial value is
    // zero from the braces.
    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
    if (vkCreateSemaphore(device->device, &semaphore, nullptr, &device->timeline) != VK_SUCCESS)
        return std::unexpected(DeviceRequestError{DeviceRequestError::Step::Timeline});
    VkPipelineCacheCreateInfo cache{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
    // Empty data gives a size of zero, which Vulkan takes as a request for an empty cache.
    cache.initialDataSize = descriptor.pipeline_cache_data.size();
    cache.pInitialData = descriptor.pipeline_cache_data.data();
    if (vkCreatePipelineCache(device->device, &cache, nullptr, &device->pipeline_cache) != VK_SUCCESS) {
        // Data from another driver or version: start empty.
        cache.initialDataSize = 0;
        cache.pInitialData = nullptr;
        vkCreatePipelineCache(device->device, &cache, nullptr, &device->pipeline_cache);
    }
    // The device keeps the limits that were requested, not the adapter's larger ones, so checks
    // against device limits hold the caller to what was asked for.
    device->limits = descriptor.required_limits;
    device->features = descriptor.required_features;
    device->max_anisotropy = impl_->max_anisotropy;
    device->hints = descriptor.memory_hints;

    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(impl_->physical, &properties);
    device->timestamp_period = properties.limits.timestampPeriod;
    VkPhysicalDeviceMemoryProperties memory_properties;
    vkGetPhysicalDeviceMemoryProperties(impl_->physical, &memory_properties);
    device->memory_properties = memory_properties;
    VkDevice vk = device->device;
    // The callback below is stored inside the device it points to. A shared pointer there would be
    // a cycle that keeps the device alive for good.
    DeviceImpl* raw = device.get();
    // Gives the allocator its block sizes, a granularity of at least 256 bytes, and two callbacks
    // to obtain and free raw memory. A reported granularity of 1 becomes 256, while 1024 stays
    // 1024.
    device->memory = std::make_unique<MemoryBlocks>(
        descriptor.memory_hints.block_min, descriptor.memory_hints.block_max,
        std::max<std::uint64_t>(properties.limits.bufferImageGranularity, 256),
        [vk, raw, memory_properties](std::uint32_t type, std::uint64_t size) -> std::optional<MemoryBlocks::Raw> {
            // A positive counter makes that many allocations fail without reaching Vulkan: set to
            // 2, the next two calls report no memory and the third allocates.
            if (raw->fail_allocations.load() > 0) {
                raw->fail_allocations.fetch_sub(1);
                return std::nullopt;
            }
            VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
            allocate.allocationSize = size;
            allocate.memoryTypeIndex = type;
            VkDeviceMemory memory;
            if (vkAllocateMemory(vk, &allocate, nullptr, &memory) != VK_SUCCESS) return std::nullopt;
            std::uint8_t* mapped = nullptr;
            // Host-visible blocks are mapped whole, once, and stay mapped, because Vulkan does not
            // allow mapping the same memory twice at a time. Freeing the memory unmaps it. For
            // other memory, or if mapping fails, the pointer is null.
            if (memory_properties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
                void* pointer = nullptr;
                if (vkMapMemory(vk, memory, 0, VK_WHOLE_SIZE, 0, &pointer) == VK_SUCCESS)
                    mapped = static_cast<std::uint8_t*>(pointer);
            }
            // The handle is carried as an integer, which the free callback turns back into a
            // VkDeviceMemory.
            return MemoryBlocks::Raw{reinterpret_cast<std::uint64_t>(memory), mapped};
        },
        [vk](std::uint64_t memory) { vkFreeMemory(vk, reinterpret_cast<VkDeviceMemory>(memory), nullptr); });
    // Resources hold the device; the device's own lists hold resources until their
    // work is done. When the last handle goes, that work is waited for and let go.
    std::shared_ptr<void> owner(static_cast<void*>(nullptr), [device](void*) { device->shutdown(); });
    // Both handles share one owner, so shutdown runs when the last copy of either is gone, not
    // when the first is. The deleter runs although the owner's pointer is null, and its captured
    // reference keeps DeviceImpl alive until then.
    return std::pair{Device(device, owner), Queue(device, owner)};
}

}  // namespace pennon_webgpu
