/*
 * Answers whether a GPU allocation fits, by a measure chosen from the device's backend and type.
 * Nothing is reserved here, so an answer reflects only the figures read during the call.
 * Separately, a process-wide bit mask remembers which kinds of decision have been logged.
 */
#include "render/gpu/device/admission.hpp"

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <atomic>

namespace pennon_render_gpu {

namespace {

constexpr const char* kAdmissionTarget = "pennon_render_gpu::admission";

// Tests for overflow before adding, so a huge sum reads as too large instead of wrapping to a
// small one.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

std::uint64_t grown(std::uint64_t bytes) {
    // 130 % of the request, saturating before the division.
    return bytes > UINT64_MAX / 130 ? UINT64_MAX / 100 : bytes * 130 / 100;
}

std::string_view kind_name(std::uint32_t kind) {
    switch (kind) {
        case admission::kPooledTexture: return "a pooled texture";
        case admission::kGpuSidePicture: return "the GPU side's picture";
        case admission::kWindowPicture: return "the window's kept picture";
        case admission::kUploadBelt: return "the picture uploads' staging belt";
        case admission::kPictureProbe: return "the picture probe";
        case admission::kPixelBenderTexture: return "a Pixel Bender texture";
        case admission::kStage3dTexture: return "a Stage3D texture";
        default: return "a GPU allocation";
    }
}

std::atomic<std::uint32_t>& said() {
    static std::atomic<std::uint32_t> kinds{0};
    return kinds;
}

}  // namespace

bool ceiling_admits_band(const Descriptors& d, std::uint64_t bytes, bool exempt, std::uint64_t extra) {
    namespace ceiling = pennon_memory::memory_ceiling;
    // A discrete GPU under GL also takes the process ceiling path below.
    if (d.backend != pennon_webgpu::Api::Gl && d.device_type == pennon_webgpu::DeviceType::DiscreteGpu) {
        if (exempt) return true;
        auto report = d.memory_report ? d.memory_report() : std::nullopt;
        // Without a report there is nothing to measure against, so the request is admitted.
        if (!report) return true;
        return add(report->usage, bytes) <= report->budget;
    }
    const std::uint64_t limit = ceiling::limit();
    // A limit of 0 means there is no ceiling.
    if (limit == 0) return true;
    const std::uint64_t base = add(add(ceiling::used(), pennon_memory::alloc_admission::pending_now()),
                                   pennon_memory::memory_transient::transient());
    // The fixed part is 256 MB, and `extra` counts even for exempt requests. With a base of 1000
    // MB, a 100 MB request and no extra, 1000 + 130 + 256 = 1386 MB must fit, or 1130 MB when
    // exempt.
    const std::uint64_t headroom = add(extra, exempt ? 0 : std::uint64_t{256} << 20);
    // A request whose 130 % does not fit in 64 bits is refused whenever there is a ceiling.
    if (bytes > UINT64_MAX / 130) return false;
    return add(add(base, grown(bytes)), headroom) <= limit;
}

namespace admission {

void say_once(std::uint32_t kind, std::string_view what, std::string_view done) {
    // fetch_or sets the bit and returns the earlier mask in one step, so when two threads report
    // the same new kind just one writes the info line.
    const std::uint32_t before = said().fetch_or(kind);
    if (!(before & kind))
        PENNON_INFO(kAdmissionTarget, "Memory guard: {} {}: {} (KX-152 follow-up, A3)", kind_name(kind), what, done);
    else PENNON_DEBUG(kAdmissionTarget, "Memory guard: {} {}: {}", kind_name(kind), what, done);
}

void forget_said_for_tests() { said().store(0); }

}  // namespace admission
}  // namespace pennon_render_gpu
