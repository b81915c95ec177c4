// What a device set settles for its GPU family when it is made, the decisions
// it takes on first ask, and the settings renderers change while it runs.
#include "base/log.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"
#include "render/backend.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/rule_text.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <cstdlib>
#include <mutex>

namespace pennon_render_gpu {

namespace {

constexpr const char* kDecisionsTarget = "pennon_render_gpu::descriptors";
using rule_text::contains;

std::optional<std::string_view> region_resolve_refusal(const AdapterInfo& info) {
    if (unverified::is_qualcomm(info)) return "Qualcomm (resolve bugs in Dawn's list; Snapdragon X unchecked)";
    if (info.vendor == kVendorIntel && info.backend == Api::Vulkan)
        return "Intel with Vulkan (single edge pixels differ from the shader resolve on UHD, unexplained; no faster "
               "there)";
    if (info.backend == Api::Dx12)
        return "DX12 (measured slower than the shader resolve on a Radeon 610M, others unmeasured)";
    return std::nullopt;
}

std::optional<std::string_view> atlas_cache_refusal(const AdapterInfo& info) {
    const std::string low = pennon::ascii_lowercase(info.name);
    if (info.vendor == kVendorImagination || contains(low, "powervr") || contains(low, "imagination"))
        return "PowerVR with GL (the GE8320's driver crashes with many render targets, the BXM drew black), until "
               "checked there";
    if (contains(info.name, "Mali-T")) return "Mali-T with GL (a Mali-T720 drew render-to-texture caches scrambled)";
    return std::nullopt;
}

std::optional<std::string_view> backdrop_refusal(const AdapterInfo& info) {
    if (unverified::is_qualcomm(info)) return "Qualcomm: unverified, Dawn lists resolve bugs there";
    if (unverified::is_intel(info) && info.backend == Api::Metal)
        return "Intel on Metal: unchecked (Intel Macs keep CPU frames via KX-46; if KX-46 is lifted, check KX-142 "
               "there too)";
    return std::nullopt;
}

bool backdrop_family_verified(const AdapterInfo& info) {
    const std::string low = pennon::ascii_lowercase(info.name);
    switch (info.backend) {
        case Api::Dx12:
            return info.vendor == kVendorAmd ||
                   (unverified::is_intel(info) && (contains(low, "uhd graphics") || contains(low, "iris(r) xe")));
        case Api::Metal: return contains(low, "apple");
        case Api::Vulkan:
            return pennon::equals_ignoring_ascii_case(info.driver, "radv") || contains(low, "radv") ||
                   unverified::is_intel(info);
        default: return false;
    }
}

// PENNON_MSAA, read once for the process.
std::optional<std::uint32_t> msaa_cap() {
    static const std::optional<std::uint32_t> cap = [] {
        const char* value = pennon::read_switch("PENNON_MSAA");
        return sample_counts::parse_cap(value ? std::optional<std::string_view>(value) : std::nullopt);
    }();
    return cap;
}

}  // namespace

void Descriptors::settle_family_decisions() {
    vendor = info.vendor;
    device_type = info.device_type;
    fetch_supported = (device.features() & pennon_webgpu::FeatureFramebufferFetch) != 0;

    // Region resolves (KX-146).
    if (!fetch_supported && backend != Api::Gl && (device.features() & pennon_webgpu::FeatureTextureRegionResolve)) {
        if (auto reason = region_resolve_refusal(info)) {
            PENNON_INFO(kDecisionsTarget,
                        "Region resolves: by shader passes on {}, not by the hardware, as it's {} (KX-146)", info.name,
                        *reason);
        } else {
            region_resolves = true;
            PENNON_INFO(kDecisionsTarget,
                        "Region resolves: by the hardware outside passes ({}) on {}, not by shader passes "
                        "(KX-146)",
                        api_log_name(backend), info.name);
        }
    }

    // Atlas caches (KX-125) are a GL question.
    auto atlas_reason = backend == Api::Gl ? atlas_cache_refusal(info) : std::nullopt;
    atlas_caches = !atlas_reason;
    if (atlas_reason)
        PENNON_INFO(kDecisionsTarget, "Caches are copied out of atlas pages into their own textures (KX-125 off) on {}",
                    *atlas_reason);
    else
        PENNON_INFO(kDecisionsTarget,
                    "Caches stay in atlas pages where blurs are computed (blind fix KX-125): filtered bitmap "
                    "caches are drawn from the pages they're filtered in, not copied into their own textures");

    // Backdrop draws (KX-85).
    auto backdrop_reason = backdrop_refusal(info);
    backdrop_allowed = !backdrop_reason;
    if (!fetch_supported) {
        if (backdrop_reason)
            PENNON_INFO(kDecisionsTarget, "Backdrop draws: off on {} ({}), layers instead (KX-85)", info.name,
                        *backdrop_reason);
        else
            PENNON_INFO(kDecisionsTarget, "Backdrop draws: on for {} ({}); the KX-142 line says if they're used",
                        info.name,
                        backdrop_family_verified(info) ? "verified family" : "blind: not checked on this family");
    }

    if (auto off = unverified::multisample_8x_off(info)) eight_x_off = std::string(*off);
    if (contains(info.name, "Mali-G78") || contains(info.name, "Mali-G76"))
        medium_keeps = "Mali-G78 or Mali-G76 (2x multisampling draws wrong there)";
}

bool Descriptors::index_per_draw() {
    std::call_once(unverified_once_, [&] {
        Unverified u = unverified();
        index_per_draw_ = u.whole_index_buffer;
        implicit_msaa_ = backend == Api::Gl && u.on_tile_multisampling;
        axis_snap_ = !u.axis_snap;
        cache_twin_pool_ = !u.keep_cache_textures;
    });
    return index_per_draw_;
}

bool Descriptors::implicit_msaa() {
    index_per_draw();
    return implicit_msaa_;
}

bool Descriptors::axis_snap() {
    index_per_draw();
    return axis_snap_;
}

bool Descriptors::cache_twin_pool() {
    index_per_draw();
    return cache_twin_pool_;
}

std::uint32_t Descriptors::high_sample_count() {
    std::call_once(high_once_, [&] {
        FrontendRecord record = frontend_record();
        auto report = memory_report ? memory_report() : std::nullopt;
        auto rule = eight_x_off ? std::optional<std::string_view>(*eight_x_off) : std::nullopt;
        auto choice = sample_counts::decide_high(rule, record, device_type, report);
        PENNON_INFO(kDecisionsTarget, "{}", choice.line);
        high_count_ = choice.count;
        high_decided_.store(true);
    });
    return high_count_;
}

std::uint32_t Descriptors::quality_sample_count(pennon_render::StageQuality quality,
                                                pennon_webgpu::TextureFormat format) {
    using pennon_render::StageQuality;
    const bool softer = softer_edges.load();
    const bool high = quality == StageQuality::High || quality == StageQuality::Best;
    const std::uint32_t want =
        sample_counts::wanted(quality, softer, medium_keeps.has_value(), high ? high_sample_count() : 4);
    bool intel_capped = false;
    const std::uint32_t count = sample_counts::capped(want, msaa_cap(), vendor == kVendorIntel, &intel_capped);
    if (intel_capped) {
        static std::once_flag said;
        std::call_once(said, [&] {
            PENNON_INFO(kDecisionsTarget,
                        "Multisampling {}x, not {}x, on {} (Chromium caps it there); PENNON_MSAA=<n> sets the cap", 4,
                        want, "Intel GPUs");
        });
    }
    // Without an adapter (a device set made in tests) every usual count fits.
    const std::uint32_t color = adapter ? adapter.sample_counts(format) : 0x1F;
    const std::uint32_t stencil =
        adapter ? adapter.sample_counts(pennon_webgpu::TextureFormat::Depth24PlusStencil8) : 0x1F;
    return sample_counts::fit(count, color, stencil);
}

bool Descriptors::backdrop_draws() const {
    if (!backdrop_allowed || backend == Api::Gl) return false;
    const std::uint8_t caution = draw_caution.load();
    if (fetch_supported && !fetch_failed.load() && !(caution & 4)) return false;
    return !(caution & 1);
}

void Descriptors::drop_pipelines() {
    if (!drawing) return;
    std::lock_guard guard(drawing->lock);
    drawing->sets.clear();
}

void Descriptors::set_draw_caution(bool first, bool second, bool third) {
    const std::uint8_t packed = static_cast<std::uint8_t>((first ? 1 : 0) | (second ? 2 : 0) | (third ? 4 : 0));
    if (draw_caution.exchange(packed) == packed) return;
    drop_pipelines();
}

void Descriptors::set_fetch_failed() {
    if (fetch_failed.exchange(true)) return;
    drop_pipelines();
}

bool Descriptors::set_softer_edges(bool on) {
    const bool was = softer_edges.exchange(on);
    if (!was && on) {
        const auto rgba = pennon_webgpu::TextureFormat::Rgba8Unorm;
        const std::uint32_t high = quality_sample_count(pennon_render::StageQuality::High, rgba);
        const std::uint32_t medium = quality_sample_count(pennon_render::StageQuality::Medium, rgba);
        if (medium_keeps)
            PENNON_INFO(kDecisionsTarget, "Softer edges (faster) is on: High and Best {}x; Medium keeps {}x on {}",
                        high, medium, *medium_keeps);
        else
            PENNON_INFO(kDecisionsTarget, "Softer edges (faster) is on: Medium multisamples {}x, High and Best {}x",
                        medium, high);
    }
    return was != on;
}

FrontendRecord Descriptors::frontend_record() const {
    std::lock_guard guard(frontend_lock_);
    return frontend_;
}

void Descriptors::fit_multisampling(const FrontendRecord& record) {
    {
        std::lock_guard guard(frontend_lock_);
        frontend_ = record;
    }
    if (high_decided_.load()) {
        PENNON_WARN(kDecisionsTarget,
                    "High quality's sample count was decided before the frontend said the memory and screen: "
                    "it stays");
        return;
    }
    high_sample_count();
}

void Descriptors::keep_pipeline_settings_of(const Descriptors& old) {
    FrontendRecord record = old.frontend_record();
    if (!high_decided_.load()) fit_multisampling(record);
    if (!old.options_.pipeline_cache_path.empty() && options_.pipeline_cache_path.empty())
        options_.pipeline_cache_path = old.options_.pipeline_cache_path;
    if (old.background_pipelines.load()) {
        const char* value = pennon::read_switch("PENNON_BACKGROUND_PIPELINES");
        background_pipelines.store(!(value && std::string_view(value) == "0"));
    }
    if (old.fetch_failed.load() && old.backend == backend && old.vendor == vendor && old.info.device == info.device &&
        old.info.name == info.name)
        set_fetch_failed();
}

}  // namespace pennon_render_gpu
