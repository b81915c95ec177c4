// Window surfaces: an X11 window's Vulkan surface and its swap chain. The
// swap chain's images are textures of the layer (their layouts tracked like
// any other); each acquisition is waited for on the CPU, so the frame's
// submissions need no semaphore, and presenting brings the image to the
// present layout in a submission of its own that the present waits on.
// On a software adapter frames are drawn into pictures of the surface's own
// and the present thread does the rest (see SurfaceImpl); where it puts them
// into the window itself they are linear images in the host's memory, read
// where they were drawn.
#include "base/log.hpp"
#include "render/webgpu/present_worker.hpp"
#include "render/webgpu/surface_connection.hpp"
#include "render/webgpu/vk_internal.hpp"
#include "render/webgpu/window_pixels.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>

namespace pennon_webgpu {

namespace {

// Log target passed to the log macros throughout, so the surface's messages can be told apart from
// the rest of the layer's.
constexpr const char* kSurfaceTarget = "pennon_webgpu::surface";

// VkXlibSurfaceCreateInfoKHR without Xlib's header (whose macros would reach
// the other sources of a unity batch).
struct XlibSurfaceInfo {
    // The fields must keep the order and types of VkXlibSurfaceCreateInfoKHR, because the driver
    // reads this struct through the function pointer type below. The Display pointer is held as
    // void* and the Window as unsigned long, which is what Xlib's XID is.
    VkStructureType sType;
    const void* pNext;
    VkFlags flags;
    void* dpy;
    unsigned long window;
};
using CreateXlibSurface = VkResult(VKAPI_PTR*)(VkInstance, const XlibSurfaceInfo*, const VkAllocationCallbacks*,
                                               VkSurfaceKHR*);

// Maps a driver's format to the layer's. An empty result means the layer has no name for it, and
// capabilities() then skips that entry instead of offering it.
std::optional<TextureFormat> surface_texture_format(VkFormat format) {
    switch (format) {
        case VK_FORMAT_R8G8B8A8_UNORM: return TextureFormat::Rgba8Unorm;
        case VK_FORMAT_B8G8R8A8_UNORM: return TextureFormat::Bgra8Unorm;
        case VK_FORMAT_R8G8B8A8_SRGB: return TextureFormat::Rgba8UnormSrgb;
        case VK_FORMAT_B8G8R8A8_SRGB: return TextureFormat::Bgra8UnormSrgb;
        case VK_FORMAT_R16G16B16A16_SFLOAT: return TextureFormat::Rgba16Float;
        default: return std::nullopt;
    }
}

// An unknown space gives an empty result. capabilities() then still lists the format but sets no
// colour space bit for this entry.
std::optional<ColorSpace> surface_color_space(VkColorSpaceKHR space) {
    switch (space) {
        case VK_COLOR_SPACE_SRGB_NONLINEAR_KHR: return ColorSpace::Srgb;
        case VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT: return ColorSpace::ExtendedSrgbLinear;
        case VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT: return ColorSpace::DisplayP3;
        case VK_COLOR_SPACE_HDR10_ST2084_EXT: return ColorSpace::Bt2100Pq;
        case VK_COLOR_SPACE_HDR10_HLG_EXT: return ColorSpace::Bt2100Hlg;
        case VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT: return ColorSpace::ExtendedSrgb;
        default: return std::nullopt;
    }
}

// The default case serves Srgb in practice: configure() replaces Auto before calling this, and
// checks a named space against the set built by surface_color_space(), which does not yield
// ExtendedDisplayP3.
VkColorSpaceKHR vk_color_space(ColorSpace space) {
    switch (space) {
        case ColorSpace::ExtendedSrgbLinear: return VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT;
        case ColorSpace::DisplayP3: return VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT;
        case ColorSpace::Bt2100Pq: return VK_COLOR_SPACE_HDR10_ST2084_EXT;
        case ColorSpace::Bt2100Hlg: return VK_COLOR_SPACE_HDR10_HLG_EXT;
        case ColorSpace::ExtendedSrgb: return VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT;
        default: return VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    }
}

std::optional<PresentMode> surface_present_mode(VkPresentModeKHR mode) {
    switch (mode) {
        case VK_PRESENT_MODE_FIFO_KHR: return PresentMode::Fifo;
        case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return PresentMode::FifoRelaxed;
        case VK_PRESENT_MODE_IMMEDIATE_KHR: return PresentMode::Immediate;
        case VK_PRESENT_MODE_MAILBOX_KHR: return PresentMode::Mailbox;
        default: return std::nullopt;
    }
}

// AutoVsync and AutoNoVsync would fall into the default here, but configure() has turned them into
// a concrete mode by the time this is called, so the default stands for Fifo.
VkPresentModeKHR vk_present_mode(PresentMode mode) {
    switch (mode) {
        case PresentMode::FifoRelaxed: return VK_PRESENT_MODE_FIFO_RELAXED_KHR;
        case PresentMode::Immediate: return VK_PRESENT_MODE_IMMEDIATE_KHR;
        case PresentMode::Mailbox: return VK_PRESENT_MODE_MAILBOX_KHR;
        default: return VK_PRESENT_MODE_FIFO_KHR;
    }
}

// Auto would end up as opaque here; configure() resolves it to Opaque or Inherit beforehand,
// according to what the surface reports.
VkCompositeAlphaFlagBitsKHR vk_alpha(CompositeAlphaMode mode) {
    switch (mode) {
        case CompositeAlphaMode::PreMultiplied: return VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR;
        case CompositeAlphaMode::PostMultiplied: return VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR;
        case CompositeAlphaMode::Inherit: return VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
        default: return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    }
}

// Submits a present's command buffer, signalling the device's timeline at the
// work's index and the semaphore the image's present waits on (if any); the
// work is in flight whatever the queue answers. The caller holds the queue's state.
VkResult submit_for_present(DeviceImpl& d, InFlight f, VkCommandBuffer commands, VkSemaphore presentable) {
    VkCommandBufferSubmitInfo cb{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    cb.commandBuffer = commands;
    // Both entries are filled in, but the count below decides how many the driver reads. With a
    // null `presentable` it is 1, so the second entry is ignored. That is the case for put() and
    // put_host(), which present nothing through the swap chain.
    VkSemaphoreSubmitInfo signals[2] = {{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO},
                                        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO}};
    signals[0].semaphore = d.timeline;
    // The timeline semaphore needs a value, which has to grow from one submission to the next;
    // callers get it from ++last_submitted under the same queue lock that covers this submit.
    // `presentable` is a binary semaphore, so its value stays zero and is ignored.
    signals[0].value = f.index;
    signals[0].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    signals[1].semaphore = presentable;
    signals[1].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &cb;
    submit.signalSemaphoreInfoCount = presentable != VK_NULL_HANDLE ? 2 : 1;
    submit.pSignalSemaphoreInfos = signals;
    d.issued.fetch_add(1, std::memory_order_relaxed);
    VkResult r;
    {
        // The driver's queue has its own lock, taken here inside the queue's state lock and held
        // just for the call. The present thread's vkQueuePresentKHR takes this one alone, so a
        // present holds up a submit to the driver but not the bookkeeping around it.
        std::lock_guard driver_queue(d.vk_queue_lock);
        r = vkQueueSubmit2(d.queue, 1, &submit, VK_NULL_HANDLE);
    }
    // `f` is moved from here on. Callers therefore read the index back from in_flight.back(),
    // which is this entry as long as they still hold the queue's state lock.
    d.in_flight.push_back(std::move(f));
    return r;
}

// Waits with no lock held until the queue has run the work of `index`, or the
// device is lost: in slices, so a loss seen meanwhile ends the wait.
void wait_on_timeline(const DeviceImpl& d, std::uint64_t index) {
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &d.timeline;
    wait.pValues = &index;
    for (;;) {
        // The timeout is in nanoseconds, so each slice is 100 ms. A device marked lost by another
        // thread is noticed at the end of the current slice, at most about 100 ms later.
        const VkResult r = vkWaitSemaphores(d.device, &wait, 100'000'000);
        if (r != VK_TIMEOUT || d.lost.load()) break;
    }
}

}  // namespace

// One swap chain image: the layer's texture over it and the semaphore its present waits on.
struct SwapImage {
    // The texture borrows an image that belongs to the swap chain. It is shared with the callers
    // of get_current_texture() and with work in flight, so it can outlive the chain;
    // release_swapchain() then strips its handles and marks it invalid.
    std::shared_ptr<TextureImpl> texture;
    // One semaphore per image, not per frame: a present gives no sign of when its wait on the
    // semaphore is over, but once the same image has been acquired again the semaphore can be
    // signalled anew.
    VkSemaphore presentable = VK_NULL_HANDLE;
};

// Shared by the drawing thread and the present thread. It works in one of two ways, chosen by
// configure(): if `pictures` is not empty, the drawing thread moves indices through `drawing`,
// `waiting` and `copying` and the present thread alone touches the swap chain's images; otherwise
// the drawing thread acquires an image into `current` itself. `lock` guards the state, except that
// the present thread reads the chain, its images and the fence without it, relying on
// presenter.wait_idle() before they are replaced.
class SurfaceImpl {
public:
    std::shared_ptr<InstanceImpl> instance;
    std::unique_ptr<SurfaceConnection> connection;  // outlives the surface made on it
    VkSurfaceKHR surface = VK_NULL_HANDLE;

    std::mutex lock;
    std::shared_ptr<DeviceImpl> device;  // of the swap chain
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    // A single fence is enough because acquisitions do not overlap: each one waits for it and
    // resets it before the next can start.
    VkFence acquired = VK_NULL_HANDLE;
    std::vector<SwapImage> images;
    // Holds what was settled on, not what was asked for: the automatic modes are resolved and the
    // width and height are those of the swap chain. Surface::size() and make_pictures() rely on
    // that.
    SurfaceConfiguration config;
    // An index into `images`. It stays empty while pictures are in use, since the present thread
    // keeps its acquired index to itself.
    std::optional<std::uint32_t> current;  // the acquired image, until presented
    // Set once a present or acquisition reports the chain out of date. From then on
    // get_current_texture() answers Outdated without asking the driver, until configure() makes a
    // new chain.
    bool outdated = false;
    // On a software adapter the present waits until the frame is drawn, and
    // copies it out, and acquiring an image asks the window system and waits
    // for the last present: there frames are drawn into pictures of the
    // surface's own, handed at once to a thread of its own that acquires the
    // swap chain's image, copies the picture in and presents it, so the
    // drawing thread waits for neither. Whatever replaces the swap chain waits
    // for that thread first, outside the lock (the thread takes it).
    PresentWorker presenter;
    unsigned long window = 0;
    std::vector<std::shared_ptr<TextureImpl>> pictures;  // none: images are acquired by the drawing thread
    // Where the window takes B8G8R8A8 pixels as they are, the present thread
    // puts the picture into the window itself, so no present of the driver
    // holds its queue while the pixels go out: straight from the picture's
    // memory where the pictures are the host's (no copy on the queue the next
    // frame's reads wait behind), else copied into `readback` first.
    // Neither: through the swap chain.
    std::unique_ptr<WindowPixels> window_pixels;
    bool host_pictures = false;
    Buffer readback;
    // `drawing`, `waiting` and `copying` hold indices into `pictures`, and a picture is in at most
    // one of them at a time. One that is in none of them is free to be given out.
    std::optional<std::uint32_t> drawing;  // the picture given out, until presented
    std::deque<std::uint32_t> waiting;     // presented, not yet taken by the present thread
    std::optional<std::uint32_t> copying;  // taken, until its copy is submitted
    // What the present thread last found: no room to show a picture (the
    // window is minimized), the surface gone, or the swap chain no longer
    // matching the window.
    bool occluded = false, surface_lost = false, suboptimal = false;
    // Bounds the latency as well as the memory: a picture sent off for presenting has at most one
    // other waiting ahead of it. make_pictures() derives the number of pictures from this, so the
    // two have to change together.
    static constexpr std::size_t kWaitingPictures = 2;
    std::uint64_t pictures_dropped = 0;  // presented while a newer one came before the present thread took it
    std::uint64_t pictures_shown = 0;    // presented by the present thread
    // Kept apart from `lock` so that a held present thread sleeps without blocking the drawing
    // thread, which can go on presenting pictures meanwhile and have the older ones left out.
    std::mutex hold_lock;                // hold_presents_for_test
    std::condition_variable hold_changed;
    bool held = false;

    void release_swapchain();
    void make_pictures(DeviceImpl& d);
    SurfaceTexture next_picture();  // under lock
    // On the presenter: the oldest waiting picture taken, then shown.
    struct Taken {
        // Shared owners, copied under the lock, so that show() can use the device, the picture and
        // the buffer afterwards with no lock held.
        std::shared_ptr<DeviceImpl> device;
        VkSwapchainKHR chain = VK_NULL_HANDLE;
        std::shared_ptr<TextureImpl> picture;
        Buffer readback;
    };
    bool take_waiting(Taken& taken);
    void show(const Taken& taken);
    void put(const Taken& taken);       // show through window_pixels
    void put_host(const Taken& taken);  // ... from a host picture
    // The window's extent before a put; false (the picture let go) while it has no size.
    struct Extent {
        // False when the window system could not be asked. `caps` then says nothing, and
        // note_put() does not compare sizes.
        bool asked = false;
        VkSurfaceCapabilitiesKHR caps{};
    };
    bool window_has_size(const DeviceImpl& d, Extent& extent);
    void note_put(bool sent, const Extent& extent, std::uint32_t width, std::uint32_t height);  // lock held
    void present_drawn(std::uint32_t index, SubmissionIndex drawn);  // on the presenter, without pictures
    ~SurfaceImpl();
};

// The caller must have the present thread idle or stopped first, since that thread uses the
// images, the fence and the chain without the lock. `device` is left set on purpose: configure()
// assigns the new device before calling this and goes on using it, and resets it itself where
// needed.
void SurfaceImpl::release_swapchain() {
    // Without a device no chain, fence or picture was made, so there is nothing to let go of.
    if (!device) return;
    VkDevice vk = device->device;
    {
        // Waiting for the device uses its queue: under the queue's lock.
        std::lock_guard queue(device->queue_lock);
        std::lock_guard driver_queue(device->vk_queue_lock);
        // None of the objects below may be destroyed while the device still uses them. Vulkan also
        // demands that nobody else touches the device's queues during this call, hence both locks.
        vkDeviceWaitIdle(vk);
    }
    for (auto& image : images) {
        if (image.texture) {
            if (image.texture->view) vkDestroyImageView(vk, image.texture->view, nullptr);
            // Someone may still hold this texture. With its handles cleared and `valid` false it
            // no longer names a destroyed view or an image that goes with the swap chain.
            image.texture->view = VK_NULL_HANDLE;
            image.texture->image = VK_NULL_HANDLE;
            image.texture->valid = false;
        }
        if (image.presentable) vkDestroySemaphore(vk, image.presentable, nullptr);
    }
    images.clear();
    current.reset();
    pictures.clear();
    host_pictures = false;
    readback.reset();
    drawing.reset();
    waiting.clear();
    copying.reset();
    // The images belong to the chain and are destroyed with it, so their views have to go before
    // it.
    if (swapchain) vkDestroySwapchainKHR(vk, swapchain, nullptr);
    swapchain = VK_NULL_HANDLE;
    if (acquired) vkDestroyFence(vk, acquired, nullptr);
    acquired = VK_NULL_HANDLE;
}

SurfaceImpl::~SurfaceImpl() {
    // Comes first because jobs on the present thread refer to this object by reference and use
    // everything released below.
    presenter.stop();
    if (pictures_shown + pictures_dropped > 0)
        PENNON_INFO(kSurfaceTarget,
                    "Window pictures: {} presented, {} left out (a newer one came before the screen took them)",
                    pictures_shown, pictures_dropped);
    // The order from here on is fixed by who depends on whom: the swap chain needs its device
    // alive, the surface may not be destroyed before its swap chain, and the surface and the
    // window's pixels were both made on the connection.
    release_swapchain();
    device.reset();
    if (surface) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
    window_pixels.reset();  // on the connection
    connection.reset();
}

// `surface` must point to a SurfaceImpl, as supported_by() and capabilities() pass it; the cast
// cannot check that. A failed query counts as "no", so an adapter is accepted just on the driver's
// explicit yes for its queue family.
bool can_present(const AdapterImpl& adapter, const void* surface) {
    const auto* s = static_cast<const SurfaceImpl*>(surface);
    if (!s->surface || !adapter.instance->xlib_surfaces) return false;
    VkBool32 supported = VK_FALSE;
    if (vkGetPhysicalDeviceSurfaceSupportKHR(adapter.physical, adapter.queue_family, s->surface, &supported) !=
        VK_SUCCESS)
        return false;
    return supported == VK_TRUE;
}

std::string_view present_mode_name(PresentMode mode) {
    switch (mode) {
        case PresentMode::AutoVsync: return "AutoVsync";
        case PresentMode::AutoNoVsync: return "AutoNoVsync";
        case PresentMode::Fifo: return "Fifo";
        case PresentMode::FifoRelaxed: return "FifoRelaxed";
        case PresentMode::Immediate: return "Immediate";
        case PresentMode::Mailbox: return "Mailbox";
    }
    return "Fifo";
}

std::string_view color_space_name(ColorSpace space) {
    switch (space) {
        case ColorSpace::Auto: return "Auto";
        case ColorSpace::Srgb: return "Srgb";
        case ColorSpace::ExtendedSrgbLinear: return "ExtendedSrgbLinear";
        case ColorSpace::DisplayP3: return "DisplayP3";
        case ColorSpace::Bt2100Pq: return "Bt2100Pq";
        case ColorSpace::Bt2100Hlg: return "Bt2100Hlg";
        case ColorSpace::ExtendedSrgb: return "ExtendedSrgb";
        case ColorSpace::ExtendedDisplayP3: return "ExtendedDisplayP3";
    }
    return "Auto";
}

std::string_view alpha_mode_name(CompositeAlphaMode mode) {
    switch (mode) {
        case CompositeAlphaMode::Auto: return "Auto";
        case CompositeAlphaMode::Opaque: return "Opaque";
        case CompositeAlphaMode::PreMultiplied: return "PreMultiplied";
        case CompositeAlphaMode::PostMultiplied: return "PostMultiplied";
        case CompositeAlphaMode::Inherit: return "Inherit";
    }
    return "Auto";
}

std::string_view surface_status_name(SurfaceStatus status) {
    switch (status) {
        case SurfaceStatus::Good: return "Good";
        case SurfaceStatus::Suboptimal: return "Suboptimal";
        case SurfaceStatus::Timeout: return "Timeout";
        case SurfaceStatus::Occluded: return "Occluded";
        case SurfaceStatus::Outdated: return "Outdated";
        case SurfaceStatus::Lost: return "Lost";
        case SurfaceStatus::Invalid: return "Invalid";
    }
    return "Invalid";
}

// Checks from the outside in, and each failure names its step, so a caller can tell a missing
// instance, extension, window or entry point from a refusal by the driver. Only the last carries a
// VkResult. No swap chain is made here: until configure() succeeds, size() is 0x0 and
// get_current_texture() answers Invalid.
std::expected<Surface, SurfaceError> Surface::create(const Instance& instance, const WindowHandle& window) {
    using Step = SurfaceError::Step;
    if (!instance || !instance.impl()->instance) return std::unexpected(SurfaceError{Step::NoInstance});
    auto& i = instance.impl();
    if (!i->xlib_surfaces) return std::unexpected(SurfaceError{Step::NoXlibSurfaces});
    if (!window.xlib_display || !window.xlib_window) return std::unexpected(SurfaceError{Step::NoWindow});
    // The function belongs to an instance extension, so it is looked up through the instance; the
    // lookup gives null if the extension is not there.
    auto create = reinterpret_cast<CreateXlibSurface>(vkGetInstanceProcAddr(i->instance, "vkCreateXlibSurfaceKHR"));
    if (!create) return std::unexpected(SurfaceError{Step::NoCreate});
    auto impl = std::make_shared<SurfaceImpl>();
    impl->instance = i;
    // The surface is made on this connection's display rather than directly on the caller's, and
    // WindowPixels later uses the same one. The window id is the caller's own, since ids are valid
    // across connections to the same X server.
    impl->connection = std::make_unique<SurfaceConnection>(window.xlib_display);
    impl->window = window.xlib_window;
    XlibSurfaceInfo info{VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR, nullptr, 0, impl->connection->display(),
                         window.xlib_window};
    if (VkResult r = create(i->instance, &info, nullptr, &impl->surface); r != VK_SUCCESS) {
        // A failed call leaves the handle's value open. Nulling it keeps the destructor, which
        // runs as `impl` goes out of scope, from destroying something that was never made.
        impl->surface = VK_NULL_HANDLE;
        return std::unexpected(SurfaceError{Step::Create, r});
    }
    return Surface(std::move(impl));
}

bool Surface::supported_by(const Adapter& adapter) const {
    return impl_ && adapter && can_present(*adapter.impl(), impl_.get());
}

// An adapter that cannot present to this surface gets empty lists and no usages. configure()
// builds on that: with no formats listed, its format check refuses whatever is asked.
SurfaceCapabilities Surface::capabilities(const Adapter& adapter) const {
    SurfaceCapabilities out;
    if (!impl_ || !adapter) return out;
    const auto& a = *adapter.impl();
    if (!can_present(a, impl_.get())) return out;
    std::uint32_t count = 0;
    // The usual two calls of Vulkan's list queries: the first gives the count, the second fills
    // the array. `count` is reused for the present modes further down.
    vkGetPhysicalDeviceSurfaceFormatsKHR(a.physical, impl_->surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(a.physical, impl_->surface, &count, formats.data());
    for (auto& f : formats) {
        auto format = surface_texture_format(f.format);
        if (!format) continue;
        // The driver lists pairs of format and colour space, so a format can come up several
        // times. For example B8G8R8A8_UNORM with SRGB_NONLINEAR and again with DISPLAY_P3 gives
        // one Bgra8Unorm in `formats` and one entry in `format_color_spaces` with both bits set.
        // The driver's order of preference is kept.
        if (std::find(out.formats.begin(), out.formats.end(), *format) == out.formats.end())
            out.formats.push_back(*format);
        auto space = surface_color_space(f.colorSpace);
        if (!space) continue;
        auto it = std::find_if(out.format_color_spaces.begin(), out.format_color_spaces.end(),
                               [&](auto& p) { return p.first == *format; });
        if (it == out.format_color_spaces.end()) out.format_color_spaces.emplace_back(*format, color_space_bit(*space));
        else it->second |= color_space_bit(*space);
    }
    vkGetPhysicalDeviceSurfacePresentModesKHR(a.physical, impl_->surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(a.physical, impl_->surface, &count, modes.data());
    for (auto m : modes)
        if (auto mode = surface_present_mode(m)) out.present_modes.push_back(*mode);
    VkSurfaceCapabilitiesKHR caps{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(a.physical, impl_->surface, &caps);
    const std::pair<VkCompositeAlphaFlagBitsKHR, CompositeAlphaMode> alphas[] = {
        {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, CompositeAlphaMode::Opaque},
        {VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, CompositeAlphaMode::PreMultiplied},
        {VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, CompositeAlphaMode::PostMultiplied},
        {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, CompositeAlphaMode::Inherit},
    };
    for (auto [bit, mode] : alphas)
        if (caps.supportedCompositeAlpha & bit) out.alpha_modes.push_back(mode);
    // Rendering into the images is taken as given, since Vulkan requires colour attachment usage
    // of every surface; the two copy usages depend on the driver.
    out.usages = TextureRenderAttachment;
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) out.usages |= TextureCopySrc;
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) out.usages |= TextureCopyDst;
    return out;
}

// Settles the automatic choices and checks the request first, then replaces the swap chain. A
// request refused by these checks raises a validation error and leaves the previous configuration
// in use, because nothing of the surface is touched until the present thread has been waited for.
void Surface::configure(const Device& device, const SurfaceConfiguration& asked) const {
    auto& d = device.impl();
    if (!impl_ || !d) return;
    auto& s = *impl_;
    if (!d->swapchains) {
        d->raise(ErrorKind::Validation, "The device was made without window surfaces");
        return;
    }
    const SurfaceCapabilities caps = capabilities(Adapter(d->adapter));
    SurfaceConfiguration config = asked;
    auto has_mode = [&](PresentMode m) {
        return std::find(caps.present_modes.begin(), caps.present_modes.end(), m) != caps.present_modes.end();
    };
    if (config.present_mode == PresentMode::AutoVsync || config.present_mode == PresentMode::AutoNoVsync) {
        // Each rule is in order of preference and the first supported mode wins. If a surface
        // offers Mailbox and Fifo, AutoNoVsync skips Immediate and settles on Mailbox, while
        // AutoVsync passes over FifoRelaxed and takes Fifo.
        const std::vector<PresentMode> rule =
            config.present_mode == PresentMode::AutoVsync
                ? std::vector{PresentMode::FifoRelaxed, PresentMode::Fifo}
                : std::vector{PresentMode::Immediate, PresentMode::Mailbox, PresentMode::Fifo};
        const PresentMode rule_name = config.present_mode;
        auto chosen = std::find_if(rule.begin(), rule.end(), has_mode);
        // Fifo is the one mode Vulkan requires, so it is a sound fallback. Where the list is empty
        // because the adapter cannot present at all, the format check just below still refuses the
        // request.
        config.present_mode = chosen == rule.end() ? PresentMode::Fifo : *chosen;
        PENNON_TRACE(kSurfaceTarget, "Automatically choosing presentation mode by rule {}. Chose {}",
                     present_mode_name(rule_name), present_mode_name(config.present_mode));
    } else if (!has_mode(config.present_mode)) {
        d->raise(ErrorKind::Validation,
                 fmt::format("Surface does not support present mode: {}", present_mode_name(config.present_mode)));
        return;
    }
    if (std::find(caps.formats.begin(), caps.formats.end(), config.format) == caps.formats.end()) {
        d->raise(ErrorKind::Validation, "Surface does not support the texture format");
        return;
    }
    // Stays zero if the format came with no colour space the layer knows; then both the automatic
    // rule and a named space are refused.
    std::uint32_t spaces = 0;
    for (auto& [format, set] : caps.format_color_spaces)
        if (format == config.format) spaces = set;
    if (config.color_space == ColorSpace::Auto) {
        // Only the float format can hold values beyond 0 to 1, so extended linear sRGB is
        // preferred for it and plain sRGB is the second choice. For other formats plain sRGB is
        // the sole candidate.
        const std::vector<ColorSpace> rule = config.format == TextureFormat::Rgba16Float
                                                 ? std::vector{ColorSpace::ExtendedSrgbLinear, ColorSpace::Srgb}
                                                 : std::vector{ColorSpace::Srgb};
        auto chosen = std::find_if(rule.begin(), rule.end(), [&](ColorSpace c) { return spaces & color_space_bit(c); });
        if (chosen == rule.end()) {
            d->raise(ErrorKind::Validation, "Surface offers none of the colour spaces of its automatic rule");
            return;
        }
        config.color_space = *chosen;
        PENNON_TRACE(kSurfaceTarget, "Automatically choosing color space by rule {}. Chose {}",
                     config.format == TextureFormat::Rgba16Float ? "Rgba16Float" : "Default",
                     color_space_name(config.color_space));
    } else if (!(spaces & color_space_bit(config.color_space))) {
        d->raise(ErrorKind::Validation, fmt::format("Surface does not support colour space {} for the format",
                                                    color_space_name(config.color_space)));
        return;
    }
    if (config.alpha_mode == CompositeAlphaMode::Auto) {
        auto has = [&](CompositeAlphaMode m) {
            return std::find(caps.alpha_modes.begin(), caps.alpha_modes.end(), m) != caps.alpha_modes.end();
        };
        // Inherit is the fallback when opaque is not offered: it leaves the blending to whatever
        // the window system has been told by other means.
        config.alpha_mode = has(CompositeAlphaMode::Opaque) ? CompositeAlphaMode::Opaque : CompositeAlphaMode::Inherit;
        PENNON_TRACE(kSurfaceTarget, "Automatically choosing alpha mode by rule {}. Chose {}", "Auto",
                     alpha_mode_name(config.alpha_mode));
    }
    // The first half finds any bit asked for that the surface lacks: render attachment plus copy
    // destination on a surface without copy destination leaves that one bit and is refused. The
    // second half insists on rendering, as the images are always made as colour attachments.
    if ((config.usage & ~caps.usages) != 0 || !(config.usage & TextureRenderAttachment)) {
        d->raise(ErrorKind::Validation, "Surface does not support the texture usage");
        return;
    }
    // These bounds apply to the size asked for. The size used may differ, since it is fitted to
    // the window further down.
    if (config.width == 0 || config.height == 0 || config.width > d->limits.max_texture_dimension_2d ||
        config.height > d->limits.max_texture_dimension_2d) {
        d->raise(ErrorKind::Validation, fmt::format("Surface size {}x{} is not within the device's texture limits",
                                                    config.width, config.height));
        return;
    }
    PENNON_DEBUG(kSurfaceTarget,
                 "configuring surface with SurfaceConfiguration {{ usage: {}, format: {}, color_space: {}, width: {}, "
                 "height: {}, present_mode: {}, desired_maximum_frame_latency: {}, alpha_mode: {}, view_formats: [] }}",
                 config.usage, static_cast<int>(config.format), color_space_name(config.color_space), config.width,
                 config.height, present_mode_name(config.present_mode), config.desired_maximum_frame_latency,
                 alpha_mode_name(config.alpha_mode));

    // Must come before the lock is taken: the present thread needs the same lock to finish its
    // pictures, so waiting with it held would never end. After this, no present uses the chain
    // that is about to go.
    s.presenter.wait_idle();
    std::lock_guard guard(s.lock);
    // A chain can be passed on through oldSwapchain only to the device that made it. With another
    // device the old chain has to be gone before the new one is created on the same window, so it
    // is released here instead of after the creation.
    if (s.device && s.device != d) {
        const auto started = std::chrono::steady_clock::now();
        VkResult waited;
        {
            std::lock_guard queue(s.device->queue_lock);
            std::lock_guard driver_queue(s.device->vk_queue_lock);
            // release_swapchain() waits for the device as well. Waiting here first keeps the
            // result for the log, and leaves the second wait little to do.
            waited = vkDeviceWaitIdle(s.device->device);
        }
        s.release_swapchain();
        s.device.reset();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        const std::string wait =
            waited == VK_SUCCESS ? "done" : fmt::format("Vulkan error {}", static_cast<int>(waited));
        // Past one second the same message goes out as a warning, since the drawing thread stood
        // still for that long.
        if (ms > 1000)
            PENNON_WARN(kSurfaceTarget,
                        "Surface configured with a new device: the previous one's work and swapchain let go of in {} "
                        "ms (its wait: {})",
                        ms, wait);
        else
            PENNON_INFO(kSurfaceTarget,
                        "Surface configured with a new device: the previous one's work and swapchain let go of in {} "
                        "ms (its wait: {})",
                        ms, wait);
    }

    VkSurfaceCapabilitiesKHR vk_caps{};
    if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(d->adapter->physical, s.surface, &vk_caps);
        r != VK_SUCCESS) {
        PENNON_ERROR(kSurfaceTarget, "surface configuration failed: {}",
                     fmt::format("Vulkan error {}", static_cast<int>(r)));
        d->raise(ErrorKind::Validation,
                 fmt::format("surface configuration failed: Vulkan error {}", static_cast<int>(r)));
        return;
    }
    // The window's own size wins where the platform fixes it (X11 does): a
    // size asked a moment before a resize lands would be refused otherwise.
    VkExtent2D extent{config.width, config.height};
    // On X11 the minimum and maximum are both the window's current size, so the clamp yields
    // exactly that: 800x600 asked for a window that is already 1024x768 makes a 1024x768 chain.
    // Callers have to draw by Surface::size(), not by what they asked for.
    extent.width = std::clamp(extent.width, vk_caps.minImageExtent.width, vk_caps.maxImageExtent.width);
    extent.height = std::clamp(extent.height, vk_caps.minImageExtent.height, vk_caps.maxImageExtent.height);
    // One image more than the frames allowed to queue, so there is one to draw into while the
    // others wait. With a driver minimum of 2 and a latency of 2 this asks for 3; with a minimum
    // of 3 and a latency of 1 the driver's 3 stands.
    std::uint32_t image_count = std::max(vk_caps.minImageCount, config.desired_maximum_frame_latency + 1);
    // A maximum of zero means that the driver sets no limit, so it must not be used as a bound.
    if (vk_caps.maxImageCount) image_count = std::min(image_count, vk_caps.maxImageCount);

    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = s.surface;
    info.minImageCount = image_count;
    info.imageFormat = vk_format(config.format);
    info.imageColorSpace = vk_color_space(config.color_space);
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (config.usage & TextureCopySrc) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    // A software adapter's frames are copied in from the surface's pictures.
    const bool by_pictures = d->adapter->info.device_type == DeviceType::Cpu && (caps.usages & TextureCopyDst);
    if ((config.usage & TextureCopyDst) || by_pictures) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = vk_caps.currentTransform;
    info.compositeAlpha = vk_alpha(config.alpha_mode);
    info.presentMode = vk_present_mode(config.present_mode);
    info.clipped = VK_TRUE;
    // Null after a change of device or on the first configuration. Otherwise it hands the old
    // chain's resources over and retires it, even if the creation fails, which is why the old one
    // is released below in both cases.
    info.oldSwapchain = s.swapchain;
    VkSwapchainKHR made = VK_NULL_HANDLE;
    const VkResult r = vkCreateSwapchainKHR(d->device, &info, nullptr, &made);
    // The old one goes either way, once its images' work is done.
    s.device = d;
    s.release_swapchain();
    if (r != VK_SUCCESS) {
        PENNON_ERROR(kSurfaceTarget, "surface configuration failed: {}",
                     fmt::format("Vulkan error {}", static_cast<int>(r)));
        d->raise(ErrorKind::Validation,
                 fmt::format("surface configuration failed: Vulkan error {}", static_cast<int>(r)));
        // With neither a device nor a chain left, get_current_texture() answers Invalid and size()
        // gives 0x0 until a later configuration succeeds.
        s.device.reset();
        return;
    }
    s.swapchain = made;
    s.config = config;
    s.config.width = extent.width;
    s.config.height = extent.height;
    s.outdated = false;
    // These were findings about the old chain and window size. Left set, `surface_lost` would make
    // next_picture() answer Lost for good.
    s.occluded = s.surface_lost = s.suboptimal = false;
    VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    vkCreateFence(d->device, &fence, nullptr, &s.acquired);
    std::uint32_t count = 0;
    // The driver may make more images than the minimum asked for, so the real number is read back
    // from it.
    vkGetSwapchainImagesKHR(d->device, made, &count, nullptr);
    std::vector<VkImage> vk_images(count);
    vkGetSwapchainImagesKHR(d->device, made, &count, vk_images.data());
    for (VkImage image : vk_images) {
        auto texture = std::make_shared<TextureImpl>();
        texture->device = d;
        texture->desc = {"surface",
                         {extent.width, extent.height, 1},
                         1,
                         1,
                         config.format,
                         config.usage | (by_pictures ? TextureCopyDst : 0u)};
        texture->format = vk_format(config.format);
        texture->image = image;
        // Marks the image as the swap chain's property, as opposed to one the layer made and has
        // to destroy itself.
        texture->borrowed_image = true;
        texture->is_image = true;
        texture->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
        texture->id = d->next_texture_id.fetch_add(1);
        VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        view.image = image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = texture->format;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCreateImageView(d->device, &view, nullptr, &texture->view);
        texture->valid = texture->view != VK_NULL_HANDLE;
        VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        VkSemaphore presentable = VK_NULL_HANDLE;
        vkCreateSemaphore(d->device, &semaphore, nullptr, &presentable);
        s.images.push_back({std::move(texture), presentable});
    }
    // Comes last because it reads the size and format from `config`, set above. If no pictures can
    // be made, the list stays empty and the surface works through the swap chain's images
    // directly.
    if (by_pictures) s.make_pictures(*d);
}

void SurfaceImpl::make_pictures(DeviceImpl& d) {
    // One drawn into, two waiting for the present thread (a present held up
    // once costs no picture), one being put into the window.
    TextureDescriptor desc{"window picture", {config.width, config.height, 1}, 1, 1,
                           config.format,    config.usage | TextureCopySrc};
    const Device device(d.shared_from_this(), nullptr);
    const bool bgra = config.format == TextureFormat::Bgra8Unorm || config.format == TextureFormat::Bgra8UnormSrgb;
    if (bgra && !window_pixels) window_pixels = WindowPixels::open(connection->display(), window);
    // All or nothing: if one picture cannot be made, or a host picture has no readable rows, the
    // whole set is dropped. Callers of this take an empty list to mean "no pictures", and show()
    // decides by the picture at hand, so a partial or mixed set must not remain.
    auto make = [&](bool host) {
        pictures.clear();
        // With two allowed to wait this makes 4. When the drawing thread asks for a picture it
        // holds none, at most two wait and at most one is being taken, so at least one of the four
        // is free and next_picture() need not wait.
        for (std::size_t i = 0; i < kWaitingPictures + 2; ++i) {
            Texture picture = host ? create_host_texture(device, desc) : device.create_texture(desc);
            if (!picture || !picture->valid || (host && !picture->host_rows)) {
                pictures.clear();
                return false;
            }
            pictures.push_back(std::move(picture));
        }
        return true;
    };
    if (window_pixels && make(true)) {
        host_pictures = true;
        return;
    }
    // The fallback to pictures in the device's own memory. Without `window_pixels` they go through
    // the swap chain and need no buffer to read back from.
    if (!make(false) || !window_pixels) return;
    // Four bytes per pixel, rows tightly packed: 1920x1080 takes 8,294,400 bytes. The product
    // starts in 64 bits because 32768x32768 pixels would already come to 2^32 and wrap to zero in
    // 32.
    Buffer pixels = device.create_buffer(
        {"window pixels", std::uint64_t{config.width} * config.height * 4, BufferMapRead | BufferCopyDst});
    // If the buffer is not usable or not mapped, `readback` stays empty and show() presents these
    // pictures through the swap chain instead.
    if (pixels && pixels->valid && pixels->memory.mapped) readback = std::move(pixels);
}

// The size of the swap chain made by the last successful configuration, which may differ from the
// window's present size after a resize.
std::array<std::uint32_t, 2> Surface::size() const {
    if (!impl_) return {0, 0};
    std::lock_guard guard(impl_->lock);
    if (!impl_->swapchain) return {0, 0};
    return {impl_->config.width, impl_->config.height};
}

// Gives out a picture where there are any, without waiting for the present thread. Otherwise it
// acquires an image of the swap chain, which can block for up to a second. Asking again before
// present() returns the same texture in both cases. The texture is empty unless the status is Good
// or Suboptimal.
SurfaceTexture Surface::get_current_texture() const {
    if (!impl_) return {};
    auto& s = *impl_;
    {
        std::lock_guard guard(s.lock);
        if (!s.pictures.empty()) return s.next_picture();
    }
    // Outside the lock, because present_drawn() takes it. The wait makes sure that a present
    // handed over by the previous frame is done before the chain is used again, as Vulkan allows
    // one user of a swap chain at a time.
    s.presenter.wait_idle();
    std::lock_guard guard(s.lock);
    if (!s.swapchain || !s.device) return {{}, SurfaceStatus::Invalid};
    auto& d = *s.device;
    if (d.lost.load()) return {{}, SurfaceStatus::Lost};
    if (s.outdated) return {{}, SurfaceStatus::Outdated};
    VkSurfaceCapabilitiesKHR caps{};
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(d.adapter->physical, s.surface, &caps) == VK_SUCCESS &&
        (caps.currentExtent.width == 0 || caps.currentExtent.height == 0))
        return {{}, SurfaceStatus::Occluded};
    if (s.current) return {Texture(s.images[*s.current].texture), SurfaceStatus::Good};
    std::uint32_t index = 0;
    // Waits at most one second, given in nanoseconds. A timeout leaves the fence untouched, so the
    // next call can use it again.
    const VkResult r = vkAcquireNextImageKHR(d.device, s.swapchain, 1'000'000'000, VK_NULL_HANDLE, s.acquired, &index);
    switch (r) {
        case VK_SUCCESS:
        // Suboptimal is a success: an image was acquired and the fence will be signalled. Treating
        // it as a failure would leave the image taken and the fence in use.
        case VK_SUBOPTIMAL_KHR: break;
        case VK_TIMEOUT:
        case VK_NOT_READY: return {{}, SurfaceStatus::Timeout};
        case VK_ERROR_OUT_OF_DATE_KHR: return {{}, SurfaceStatus::Outdated};
        case VK_ERROR_SURFACE_LOST_KHR: return {{}, SurfaceStatus::Lost};
        case VK_ERROR_DEVICE_LOST:
            d.mark_lost("the device was lost while acquiring a surface texture");
            return {{}, SurfaceStatus::Lost};
        default: return {{}, SurfaceStatus::Lost};
    }
    // The window system may still be reading the image when the acquisition returns. After this
    // wait it is free, so the frame's submissions need not wait on anything themselves. The fence
    // has to be reset before it can serve the next acquisition.
    vkWaitForFences(d.device, 1, &s.acquired, VK_TRUE, UINT64_MAX);
    vkResetFences(d.device, 1, &s.acquired);
    s.current = index;
    auto& texture = s.images[index].texture;
    {
        // What the image held is gone: its next use starts from nothing.
        std::lock_guard queue(d.queue_lock);
        texture->global = UseState{};
    }
    return {Texture(texture), r == VK_SUBOPTIMAL_KHR ? SurfaceStatus::Suboptimal : SurfaceStatus::Good};
}

// Runs on the drawing thread and touches neither the queue nor, as a rule, the window system: it
// reports what the present thread found on earlier pictures. A problem with a picture therefore
// shows up one or more frames after it was presented.
SurfaceTexture SurfaceImpl::next_picture() {
    if (!swapchain || !device) return {{}, SurfaceStatus::Invalid};
    if (device->lost.load()) return {{}, SurfaceStatus::Lost};
    if (surface_lost) return {{}, SurfaceStatus::Lost};
    if (outdated) return {{}, SurfaceStatus::Outdated};
    if (occluded) {
        // Nothing is presented meanwhile: asking the window system holds up no present.
        VkSurfaceCapabilitiesKHR caps{};
        if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->adapter->physical, surface, &caps) == VK_SUCCESS &&
            (caps.currentExtent.width == 0 || caps.currentExtent.height == 0))
            return {{}, SurfaceStatus::Occluded};
        // The window has a size again, or the question failed. Either way drawing resumes, and the
        // present thread sets the flag again if there is still no room.
        occluded = false;
    }
    const auto status = suboptimal ? SurfaceStatus::Suboptimal : SurfaceStatus::Good;
    if (drawing) return {Texture(pictures[*drawing]), status};
    for (std::uint32_t i = 0; i < pictures.size(); ++i) {
        // Comparing with an empty `copying` is false for every index, so no separate check is
        // needed. A picture that waits or is being copied must be skipped, or the next frame would
        // be drawn over it before it is shown.
        if (i == copying || std::find(waiting.begin(), waiting.end(), i) != waiting.end()) continue;
        drawing = i;
        return {Texture(pictures[i]), status};
    }
    // Cannot be reached while the counts in make_pictures() hold; it would mean that every picture
    // is in use.
    return {{}, SurfaceStatus::Timeout};
}

// With pictures this just queues the drawn one and wakes the present thread. Otherwise it submits
// the change to the present layout, then presents here, or on a software adapter hands the present
// to the other thread. A call with nothing acquired or drawn does nothing.
void Surface::present() const {
    if (!impl_) return;
    auto& s = *impl_;
    {
        std::lock_guard guard(s.lock);
        if (!s.pictures.empty()) {
            if (!s.drawing) return;
            // With no room left the oldest picture waiting is let go for the
            // newer ones: the screen takes them slower than they come.
            if (s.waiting.size() == SurfaceImpl::kWaitingPictures) {
                s.waiting.pop_front();
                ++s.pictures_dropped;
            }
            s.waiting.push_back(*std::exchange(s.drawing, std::nullopt));
            // The job runs until nothing waits, so one run may show several pictures, and a run
            // that finds none ends at once. It holds the surface by reference, which is why the
            // destructor stops the presenter before anything else.
            s.presenter.offer([&s] {
                SurfaceImpl::Taken taken;
                while (s.take_waiting(taken)) s.show(taken);
            });
            return;
        }
    }
    // Filled under the locks and handed over after they are released. It stays empty when the
    // present was done here or the submission failed.
    std::optional<std::pair<std::uint32_t, SubmissionIndex>> handed;
    {
        std::lock_guard guard(s.lock);
        if (!s.current || !s.device) return;
        auto& d = *s.device;
        const std::uint32_t index = *s.current;
        // Cleared before anything can fail, so that the image is not given out a second time after
        // its present.
        s.current.reset();
        auto& image = s.images[index];
        std::lock_guard queue(d.queue_lock);
        if (d.lost.load()) return;
        Barriers barriers;
        // The swap chain's images must be in this layout when they are presented. The access mask
        // is empty since the present's semaphore makes the writes visible to the window system.
        transition(*image.texture, image.texture->global,
                   Use{VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, false}, barriers);
        InFlight f;
        // Numbered under the queue's state lock, which is held up to the submit, so the timeline's
        // values reach the queue in rising order.
        f.index = ++d.last_submitted;
        CmdSlot slot = d.take_slot();
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(slot.cb, &begin);
        record_barriers(slot.cb, barriers);
        vkEndCommandBuffer(slot.cb);
        f.slots.push_back(slot);
        // The work in flight owns a share of the texture, so it outlives its commands even if
        // everyone else lets go of it.
        f.keep.push_back(image.texture);
        image.texture->last_use.store(f.index);
        VkResult r = submit_for_present(d, std::move(f), slot.cb, image.presentable);
        if (r != VK_SUCCESS) {
            d.mark_lost("the queue refused a present's submission");
            return;
        }
        const SubmissionIndex drawn = d.in_flight.back().index;
        d.note_submission(drawn);
        // A software adapter's present blocks until the frame is drawn and copied out, so it is
        // left to the present thread, along with the index to wait for.
        if (d.adapter->info.device_type == DeviceType::Cpu) {
            handed.emplace(index, drawn);
        } else {
            VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
            present.waitSemaphoreCount = 1;
            present.pWaitSemaphores = &image.presentable;
            present.swapchainCount = 1;
            present.pSwapchains = &s.swapchain;
            present.pImageIndices = &index;
            std::lock_guard driver_queue(d.vk_queue_lock);
            r = vkQueuePresentKHR(d.queue, &present);
            // Only the out-of-date result ends the use of this chain. A suboptimal present still
            // reached the window, so drawing goes on with the same one.
            if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) s.outdated = r == VK_ERROR_OUT_OF_DATE_KHR;
            else if (r == VK_ERROR_DEVICE_LOST) d.mark_lost("the device was lost while presenting");
        }
    }
    if (handed)
        s.presenter.hand([&s, index = handed->first, drawn = handed->second] { s.present_drawn(index, drawn); });
}

// A running total over the surface's life: a new configuration does not reset it. Pictures lost to
// a minimized window or a timed out acquisition are not counted.
std::uint64_t Surface::pictures_left_out() const {
    if (!impl_) return 0;
    std::lock_guard guard(impl_->lock);
    return impl_->pictures_dropped;
}

// Tells which route the current configuration took: true when the pictures lie in host memory and
// go to the window without a copy on the queue.
bool Surface::puts_drawn_memory() const {
    if (!impl_) return false;
    std::lock_guard guard(impl_->lock);
    return impl_->host_pictures;
}

// First the jobs of the present thread, then a sync of the connection they put their pixels
// through. While presents are held by hold_presents_for_test() and a picture is waiting, this
// blocks.
void Surface::wait_presented() const {
    if (!impl_) return;
    impl_->presenter.wait_idle();
    if (impl_->connection) impl_->connection->sync();
}

// While held, the present thread stops in show() with one picture taken, so whatever waits for
// that thread, such as configure() or wait_presented(), blocks until it is released. Presents that
// go through present_drawn() are not held.
void Surface::hold_presents_for_test(bool held) const {
    if (!impl_) return;
    {
        std::lock_guard hold(impl_->hold_lock);
        impl_->held = held;
    }
    impl_->hold_changed.notify_all();
}

// Takes the oldest picture and marks it as `copying` in the same locked step, so next_picture()
// sees it as busy at every moment. Each way out of show() clears that mark again, or the picture
// would be lost to the drawing thread.
bool SurfaceImpl::take_waiting(Taken& taken) {
    std::lock_guard guard(lock);
    if (waiting.empty() || !device || !swapchain) return false;
    copying = waiting.front();
    waiting.pop_front();
    taken = {device, swapchain, pictures[*copying], readback};
    return true;
}

void SurfaceImpl::show(const Taken& taken) {
    const std::shared_ptr<DeviceImpl>& d = taken.device;
    const VkSwapchainKHR chain = taken.chain;
    const std::shared_ptr<TextureImpl>& picture = taken.picture;
    {
        std::unique_lock hold(hold_lock);
        hold_changed.wait(hold, [&] { return !held; });
    }
    // The route follows from the picture itself: host rows are put directly, a readback buffer
    // means copy and put, and with neither the rest of this function goes through the swap chain.
    if (taken.picture->host_rows) return put_host(taken);
    if (taken.readback) return put(taken);
    // The swap chain stays while this runs (whatever replaces it waits for
    // this thread), so the window system is asked with no lock held.
    auto let_go = [&] {
        std::lock_guard guard(lock);
        copying.reset();
    };
    if (d->lost.load()) return let_go();
    VkSurfaceCapabilitiesKHR caps{};
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(d->adapter->physical, surface, &caps) == VK_SUCCESS &&
        (caps.currentExtent.width == 0 || caps.currentExtent.height == 0)) {
        std::lock_guard guard(lock);
        // The window is minimized. The picture is given up unseen, and next_picture() checks the
        // window itself until it has a size again.
        occluded = true;
        copying.reset();
        return;
    }
    std::uint32_t index = 0;
    const VkResult got = vkAcquireNextImageKHR(d->device, chain, 1'000'000'000, VK_NULL_HANDLE, acquired, &index);
    switch (got) {
        case VK_SUCCESS:
        case VK_SUBOPTIMAL_KHR: break;
        case VK_TIMEOUT:
        case VK_NOT_READY:
            // No flag is set, so drawing carries on and the next picture tries again.
            PENNON_WARN(kSurfaceTarget, "The window's image was not given back within a second; a picture left out");
            return let_go();
        case VK_ERROR_OUT_OF_DATE_KHR: {
            std::lock_guard guard(lock);
            // The next get_current_texture() reports Outdated, which asks the caller to configure
            // the surface anew.
            outdated = true;
            copying.reset();
            return;
        }
        case VK_ERROR_DEVICE_LOST:
            d->mark_lost("the device was lost while acquiring a surface texture");
            return let_go();
        default: {
            std::lock_guard guard(lock);
            surface_lost = true;
            copying.reset();
            return;
        }
    }
    vkWaitForFences(d->device, 1, &acquired, VK_TRUE, UINT64_MAX);
    vkResetFences(d->device, 1, &acquired);
    SwapImage& image = images[index];
    SubmissionIndex copied = 0;
    {
        std::lock_guard queue(d->queue_lock);
        if (d->lost.load()) return let_go();
        // What the image held is gone: the copy fills it whole.
        image.texture->global = UseState{};
        Barriers barriers;
        // Waits for the drawing into the picture before the copy reads it, and makes the image
        // ready to be written; both barriers are recorded together ahead of the copy.
        const Use read{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false};
        const Use write{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true};
        transition(*picture, picture->global, read, barriers);
        transition(*image.texture, image.texture->global, write, barriers);
        InFlight f;
        f.index = ++d->last_submitted;
        CmdSlot slot = d->take_slot();
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(slot.cb, &begin);
        record_barriers(slot.cb, barriers);
        VkImageCopy region{};
        region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // Picture and image were made by the same configuration and so have the same size and
        // format. The minimum keeps the region within both, as the copy requires.
        region.extent = {std::min(picture->desc.size.width, image.texture->desc.size.width),
                         std::min(picture->desc.size.height, image.texture->desc.size.height), 1};
        vkCmdCopyImage(slot.cb, picture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image.texture->image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        transition(*image.texture, image.texture->global,
                   Use{VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, false}, barriers);
        record_barriers(slot.cb, barriers);
        vkEndCommandBuffer(slot.cb);
        f.slots.push_back(slot);
        f.keep.push_back(image.texture);
        // The picture is let go for drawing right after the submit, so the work in flight keeps
        // its own share of it, as it does of the image.
        f.keep.push_back(picture);
        picture->last_use.store(f.index);
        image.texture->last_use.store(f.index);
        const VkResult r = submit_for_present(*d, std::move(f), slot.cb, image.presentable);
        if (r != VK_SUCCESS) {
            d->mark_lost("the queue refused a present's submission");
            return let_go();
        }
        copied = d->in_flight.back().index;
        d->note_submission(copied);
    }
    // Drawn into again from here on: the queue runs that after the copy.
    let_go();
    // The drawing and the copy are waited for with no lock held, so the queue
    // stays free for the next frame, and the present below only copies out.
    wait_on_timeline(*d, copied);
    VkResult r;
    {
        std::lock_guard driver_queue(d->vk_queue_lock);
        if (d->lost.load()) return;
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &image.presentable;
        present.swapchainCount = 1;
        present.pSwapchains = &chain;
        present.pImageIndices = &index;
        r = vkQueuePresentKHR(d->queue, &present);
    }
    if (r == VK_ERROR_DEVICE_LOST) d->mark_lost("the device was lost while presenting");
    std::lock_guard guard(lock);
    if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) ++pictures_shown;
    // Judged afresh with each picture, from both the acquisition and the present, so the flag
    // clears by itself once the chain fits the window again.
    suboptimal = r == VK_SUBOPTIMAL_KHR || got == VK_SUBOPTIMAL_KHR;
    if (r == VK_ERROR_OUT_OF_DATE_KHR) outdated = true;
    else if (r == VK_ERROR_SURFACE_LOST_KHR) surface_lost = true;
}

// If the window system cannot be asked the answer is true and the put is tried anyway. When the
// answer is false the picture is already let go, so callers just return. Must be called without
// `lock`, which is taken here.
bool SurfaceImpl::window_has_size(const DeviceImpl& d, Extent& extent) {
    extent.asked = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(d.adapter->physical, surface, &extent.caps) == VK_SUCCESS;
    if (!extent.asked || (extent.caps.currentExtent.width != 0 && extent.caps.currentExtent.height != 0)) return true;
    std::lock_guard guard(lock);
    occluded = true;
    copying.reset();
    return false;
}

void SurfaceImpl::note_put(bool sent, const Extent& extent, std::uint32_t width, std::uint32_t height) {
    if (sent) ++pictures_shown;
    else surface_lost = true;
    // A window of another size shows the picture cut or short until the next configuration.
    suboptimal =
        extent.asked && (extent.caps.currentExtent.width != width || extent.caps.currentExtent.height != height);
}

// Copies the picture into the mapped buffer on the queue, waits for that, then sends the buffer to
// the window. One buffer serves all pictures because the present thread finishes with one before
// it takes the next.
void SurfaceImpl::put(const Taken& taken) {
    const std::shared_ptr<DeviceImpl>& d = taken.device;
    const std::shared_ptr<TextureImpl>& picture = taken.picture;
    BufferImpl& pixels = *taken.readback;
    auto let_go = [&] {
        std::lock_guard guard(lock);
        copying.reset();
    };
    if (d->lost.load()) return let_go();
    Extent extent;
    if (!window_has_size(*d, extent)) return;
    const std::uint32_t width = picture->desc.size.width, height = picture->desc.size.height;
    SubmissionIndex copied = 0;
    {
        std::lock_guard queue(d->queue_lock);
        if (d->lost.load()) return let_go();
        Barriers barriers;
        transition(*picture, picture->global,
                   Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false},
                   barriers);
        transition(pixels, pixels.global,
                   Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_UNDEFINED, true},
                   barriers);
        InFlight f;
        f.index = ++d->last_submitted;
        CmdSlot slot = d->take_slot();
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(slot.cb, &begin);
        record_barriers(slot.cb, barriers);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(slot.cb, picture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, pixels.buffer, 1,
                               &region);
        // Waiting on the timeline alone does not make the copy's writes visible to the CPU; this
        // barrier to the host stage does.
        transition(pixels, pixels.global,
                   Use{VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false},
                   barriers);
        record_barriers(slot.cb, barriers);
        vkEndCommandBuffer(slot.cb);
        f.slots.push_back(slot);
        f.keep.push_back(picture);
        f.keep.push_back(taken.readback);
        picture->last_use.store(f.index);
        pixels.last_use.store(f.index);
        // No semaphore to signal, as no present of the driver follows; the CPU waits on the
        // timeline instead.
        if (submit_for_present(*d, std::move(f), slot.cb, VK_NULL_HANDLE) != VK_SUCCESS) {
            d->mark_lost("the queue refused a present's submission");
            return let_go();
        }
        copied = d->in_flight.back().index;
        d->note_submission(copied);
    }
    // The pixels are safe from the next frame once the copy is submitted: drawing into the picture
    // again is queued behind it, and the buffer is not touched by the drawing thread.
    let_go();
    wait_on_timeline(*d, copied);
    // The wait also ends on a loss, and then the buffer may not hold the picture.
    if (d->lost.load()) return;
    // No lock held: the queue goes on with the next frames while the pixels go out.
    const bool sent = window_pixels->put(pixels.memory.mapped, width, height, width * 4);
    std::lock_guard guard(lock);
    note_put(sent, extent, width, height);
}

// Sends the picture's own memory to the window. Unlike in put(), nothing holds a second copy of
// the pixels, so the picture stays marked as `copying` until they are out, and the drawing thread
// has one picture fewer for that long.
void SurfaceImpl::put_host(const Taken& taken) {
    const std::shared_ptr<DeviceImpl>& d = taken.device;
    const std::shared_ptr<TextureImpl>& picture = taken.picture;
    auto let_go = [&] {
        std::lock_guard guard(lock);
        copying.reset();
    };
    if (d->lost.load()) return let_go();
    Extent extent;
    if (!window_has_size(*d, extent)) return;
    const std::uint32_t width = picture->desc.size.width, height = picture->desc.size.height;
    SubmissionIndex readable = 0;
    {
        // Only the layout the host reads in: the queue copies nothing.
        std::lock_guard queue(d->queue_lock);
        if (d->lost.load()) return let_go();
        Barriers barriers;
        // The host may read a linear image's memory in the general layout, not in the one it was
        // drawn in. The barrier also makes the drawing's writes visible to the CPU.
        transition(*picture, picture->global,
                   Use{VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT, VK_IMAGE_LAYOUT_GENERAL, false},
                   barriers);
        InFlight f;
        f.index = ++d->last_submitted;
        CmdSlot slot = d->take_slot();
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(slot.cb, &begin);
        record_barriers(slot.cb, barriers);
        vkEndCommandBuffer(slot.cb);
        f.slots.push_back(slot);
        f.keep.push_back(picture);
        picture->last_use.store(f.index);
        if (submit_for_present(*d, std::move(f), slot.cb, VK_NULL_HANDLE) != VK_SUCCESS) {
            d->mark_lost("the queue refused a present's submission");
            return let_go();
        }
        readable = d->in_flight.back().index;
        d->note_submission(readable);
    }
    wait_on_timeline(*d, readable);
    if (d->lost.load()) return let_go();
    // No lock held; the picture is drawn into again only once it is let go, after the put.
    const bool sent =
        window_pixels->put(picture->host_rows, width, height, static_cast<std::uint32_t>(picture->host_pitch));
    std::lock_guard guard(lock);
    copying.reset();
    note_put(sent, extent, width, height);
}

// The second half of Surface::present() on a software adapter without pictures. The chain and
// device are read under the lock, the wait runs without it, and the lock is taken again for the
// present itself.
void SurfaceImpl::present_drawn(std::uint32_t index, SubmissionIndex drawn) {
    std::shared_ptr<DeviceImpl> d;
    VkSwapchainKHR chain = VK_NULL_HANDLE;
    {
        std::lock_guard guard(lock);
        d = device;
        chain = swapchain;
    }
    if (!d || !chain) return;
    // The drawing is waited for here, with no lock held: the queue stays free
    // for the next frame's uploads, and the present below only copies.
    wait_on_timeline(*d, drawn);
    std::lock_guard guard(lock);
    // The swap chain may only go while no present runs (its users wait for this one).
    if (swapchain != chain || index >= images.size()) return;
    // The driver's queue alone: the queue's state is not touched here.
    std::lock_guard driver_queue(d->vk_queue_lock);
    if (d->lost.load()) return;
    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    // Signalled by the submission that moved the image to the present layout, the same one whose
    // index was waited for above, so the driver finds it already signalled.
    present.pWaitSemaphores = &images[index].presentable;
    present.swapchainCount = 1;
    present.pSwapchains = &chain;
    present.pImageIndices = &index;
    const VkResult r = vkQueuePresentKHR(d->queue, &present);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) outdated = r == VK_ERROR_OUT_OF_DATE_KHR;
    else if (r == VK_ERROR_DEVICE_LOST) d->mark_lost("the device was lost while presenting");
}

}  // namespace pennon_webgpu
